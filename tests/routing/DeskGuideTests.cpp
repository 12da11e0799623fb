/*
 * Asks for the setup guide that fits an audio interface, then checks which guide comes back and
 * how its texts are put together. The parameterised suite turns a device name into an
 * InterfaceInfo, passes it to getDeskGuide and compares id, title and step count with a table. The
 * plain tests mostly call the guide builders directly and look at wording that depends on their
 * arguments or is joined from several literals. Some whole sentences are compared, so a change to
 * those has to be made here too.
 */
#include "routing/DeskGuide.h"

#include <gtest/gtest.h>

#include <regex>

namespace tarvik
{
namespace
{
// One row of the table: the identified interface goes in, the other three fields are what its
// guide must hold. The info comes from identifyInterface by way of named(), so a changed name rule
// can fail a row as well as a changed guide.
struct GuideCase
{
    InterfaceInfo info;
    const char* id;
    const char* title;
    size_t steps;
};

class GuideForInterface : public ::testing::TestWithParam<GuideCase> {};

TEST_P (GuideForInterface, isChosenByKindBrandAndModel)
{
    const auto& c = GetParam();
    const auto guide = getDeskGuide (c.info);
    EXPECT_EQ (guide.id, c.id);
    EXPECT_EQ (guide.title, c.title);
    ASSERT_EQ (guide.steps.size(), c.steps);

    // The check step is found by its exact title and must occur once: a guide that drops it gives
    // 0, one that holds it twice gives 2.
    int checks = 0;
    for (const auto& step : guide.steps)
    {
        EXPECT_TRUE (step.title.isNotEmpty() && step.text.isNotEmpty());
        if (step.title == "Check one channel end to end")
        {
            ++checks;
            EXPECT_EQ (step.text, endToEndCheckText());
        }
    }
    EXPECT_EQ (checks, 1);
    EXPECT_TRUE (guide.intro.isNotEmpty());
    EXPECT_TRUE (guide.goBack.isNotEmpty());
}

InterfaceInfo named (const char* deviceName) { return identifyInterface (deviceName); }

// Ids can be shared while titles differ: several rows expect "general" with a title made of "Set
// up" and the interface's name.
INSTANTIATE_TEST_SUITE_P (Interfaces, GuideForInterface, ::testing::Values (
    GuideCase { named ("X-USB"), "X32", "Set up the Behringer X32", 6 },
    GuideCase { named ("M32R"), "M32", "Set up the Midas M32", 6 },
    GuideCase { named ("MR18"), "general", "Set up Midas M Air", 5 },
    GuideCase { named ("HD96"), "general", "Set up Midas HD96", 5 },
    GuideCase { named ("Qu-32"), "A&H", "Set up the Allen & Heath Qu", 5 },
    GuideCase { named ("CQ-18T"), "A&H", "Set up the Allen & Heath CQ", 5 },
    GuideCase { named ("dLive"), "A&H card", "Set up the Allen & Heath dLive", 4 },
    GuideCase { named ("Avantis"), "A&H card", "Set up the Allen & Heath Avantis", 4 },
    GuideCase { named ("SQ-7"), "SQ", "Set up the Allen & Heath SQ", 5 },
    GuideCase { named ("WING"), "WING", "Set up the Behringer WING", 7 },
    GuideCase { named ("Dante Virtual Soundcard"), "Dante", "Set up Dante", 4 },
    GuideCase { named ("Waves SoundGrid"), "SoundGrid", "Set up SoundGrid", 6 },
    GuideCase { named ("Scarlett 18i20"), "general", "Set up Scarlett 18i20", 5 },
    GuideCase { named ("RME MADIface"), "general", "Set up RME MADIface", 5 },
    GuideCase { named ("Yamaha CL5"), "general", "Set up Yamaha CL5", 5 }));

TEST (DeskGuideTexts, carryTheModelOrCardTextTheyAreBuiltWith)
{
    const auto x32 = getDeskGuide (identifyInterface ("X-LIVE"));
    EXPECT_TRUE (x32.intro.contains ("Works with an X-USB, X-LIVE or X-DANTE card. Or connect"));
    const auto m32 = getDeskGuide (identifyInterface ("DN32-LIVE"));
    EXPECT_TRUE (m32.intro.contains ("Works with a DN32-USB, DN32-LIVE or DN32-DANTE card. Or connect"));
    EXPECT_EQ (m32.goBack, "Recall the \"Desk only\" routing preset (or ROUTING > Inputs back to Local). Every "
                           "channel goes back to its preamp, dry, straight away.");

    const auto dlive = getDeskGuide (identifyInterface ("dLive"));
    EXPECT_TRUE (dlive.intro.startsWith ("The dLive reaches Orvel Rack through an I/O card"));

    const auto general = makeGeneralGuide ("Desk");
    EXPECT_EQ (general.steps.front().title, "Match the sample rate");
    EXPECT_EQ (general.steps.back().text, "Store a scene so the routing comes back next time.");
    EXPECT_EQ (makeSoundGridGuide().goBack,
               "WING: SETUP > Audio > Input Select > Main, or \"Desk only\" in Orvel Rack. Every channel goes back "
               "to its own mic.");
    EXPECT_EQ (endToEndCheckText(),
               "Put something you can't miss on channel 1 in Orvel Rack (an EQ with a big boost, say) and listen to "
               "channel 1 on the desk. Bypass it and the difference should go away. Do the same on your last "
               "channel.");
}

TEST (DeskGuideTexts, haveNoDoubleBlanksOrLooseEnds)
{
    // Texts are joined from several literals; a lost or doubled blank at a join shows here.
    const std::vector<DeskGuide> guides { makeGeneralGuide ("X"), makeSoundGridGuide(), makeDanteGuide(),
                                          makeAhCardGuide ("dLive"), makeAhUsbGuide ("Qu"), makeSqGuide(),
                                          makeWingGuide(), makeX32CardGuide ("X32", "Behringer X32", "a card") };
    // Matches a full stop or comma with a letter right behind it, as in "card.Or", when a
    // lowercase letter or a closing bracket stands before it. A number such as "48.0" is left
    // alone.
    const std::regex missingBlank ("[a-z)][.,][A-Za-z]");

    for (const auto& guide : guides)
    {
        juce::StringArray texts { guide.title, guide.intro, guide.goBack };
        for (const auto& step : guide.steps)
            texts.addArray (juce::StringArray { step.title, step.text });

        for (const auto& text : texts)
        {
            EXPECT_FALSE (text.contains ("  ")) << text;
            // trim() takes blanks and line breaks off both ends, so a text that changes under it
            // has a loose end.
            EXPECT_EQ (text, text.trim()) << text;
            EXPECT_FALSE (std::regex_search (text.toStdString(), missingBlank)) << text;
        }
    }
}

} // namespace
} // namespace tarvik
