// The consent cards over the real program's window.
#include "mainwindow/EngineerPin.h"
#include "privacy/Overlay.h"
#include "privacy/PrivacyKit.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 windowDesign = 0xff111110; // the window's background in the Dark skin
constexpr int windowWidth = 1440, windowHeight = 900;
constexpr int shotSeconds = 3;                    // the cards come 1500 ms after start-up

const juce::Point<int> besideTheCards { 10, 400 }; // window background, outside every card

juce::Colour window() { return juce::Colour (orvelui::remapColour (0, windowDesign)); }
juce::Colour veiled() { return window().overlaidWith (juce::Colour (orvel::privacy::Overlay::veilColour)); }
juce::Colour cardPanel() { return juce::Colour (orvel::privacy::colours::cardPanel); }

/** A point on the card's own panel, in its left margin at the window's
    middle row: every card is centred and taller than its margin. */
juce::Point<int> onCardOfWidth (int preferredWidth)
{
    return { (windowWidth - preferredWidth) / 2 + 8, windowHeight / 2 };
}

TEST_F (ProgramTest, eachCardNamedOnTheCommandLineShowsOverTheVeiledWindow)
{
    ORVEL_REQUIRE_DISPLAY();
    struct Case { const char* name; int cardWidth; };

    for (const auto& c : { Case { "details", 760 }, Case { "crash", 560 }, Case { "thanks", 400 }, Case { "settings", 640 } })
    {
        int exitCode = -1;
        const auto image = shot ({ "--demo", "--no-welcome", "--privacy-screen", c.name }, exitCode, shotSeconds);
        ASSERT_EQ (exitCode, 0) << c.name;
        ASSERT_TRUE (image.isValid()) << c.name;
        ASSERT_EQ (image.getWidth(), windowWidth);

        EXPECT_TRUE (test::pixelIs (image, besideTheCards.x, besideTheCards.y, veiled(), 3)) << c.name << ": the veil";
        const auto onCard = onCardOfWidth (c.cardWidth);
        EXPECT_TRUE (test::pixelIs (image, onCard.x, onCard.y, cardPanel(), 3)) << c.name << ": the card";
        EXPECT_FALSE (test::pixelIs (image, onCard.x - 16, onCard.y, cardPanel(), 3)) << c.name << ": the card's left edge";
    }
}

TEST_F (ProgramTest, anUnknownCardNameShowsNothing)
{
    ORVEL_REQUIRE_DISPLAY();
    int exitCode = -1;
    const auto image = shot ({ "--demo", "--no-welcome", "--privacy-screen", "question" }, exitCode, shotSeconds);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (test::pixelIs (image, besideTheCards.x, besideTheCards.y, window()));
}

TEST_F (ProgramTest, theQuestionShowsAtALaterStartWithNoAnswerStoredButNotWhileVolunteerModeIsLockedNorOnceAnswered)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto consent = folder.file ("support/privacy.json");
    const auto answered = consent.loadFileAsString();
    seedSetting ("setupDone", "1");
    ASSERT_TRUE (consent.deleteFile());

    int exitCode = -1;
    auto image = shot ({ "--demo", "--no-welcome" }, exitCode, shotSeconds);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (test::pixelIs (image, besideTheCards.x, besideTheCards.y, veiled(), 3));
    const auto onQuestion = onCardOfWidth (600);
    EXPECT_TRUE (test::pixelIs (image, onQuestion.x, onQuestion.y, cardPanel(), 3));
    EXPECT_FALSE (consent.exists()) << "an unanswered question stores nothing";

    // Volunteer mode locked at start: nobody at the computer may answer.
    seedSetting ("volunteer.locked", "1");
    seedSetting ("volunteer.pinHash", makeEngineerPinHash ("2468"));
    image = shot ({ "--demo", "--no-welcome" }, exitCode, shotSeconds);
    ASSERT_EQ (exitCode, 0);
    EXPECT_FALSE (test::pixelIs (image, onQuestion.x, onQuestion.y, cardPanel(), 3)) << "locked";
    EXPECT_FALSE (test::pixelIs (image, besideTheCards.x, besideTheCards.y, veiled(), 3)) << "locked";
    seedSetting ("volunteer.locked", "0");

    ASSERT_TRUE (consent.replaceWithText (answered));
    image = shot ({ "--demo", "--no-welcome" }, exitCode, shotSeconds);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (test::pixelIs (image, besideTheCards.x, besideTheCards.y, window()));
    EXPECT_FALSE (test::pixelIs (image, onQuestion.x, onQuestion.y, cardPanel(), 3));
}

} // namespace
} // namespace tarvik
