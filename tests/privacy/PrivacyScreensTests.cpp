/*
 * Clicks through the privacy cards on a test host and checks which card the overlay holds after
 * each step. The first test runs the full settings flow, where the overlay stays and its card is
 * exchanged, and ends by reading the consent that the clicks stored. The second opens single cards
 * by name, closes each one and checks that the host is clear before the next is shown.
 */
#include "OverlayTestKit.h"

#include "privacy/CrashCard.h"
#include "privacy/DetailsCard.h"
#include "privacy/PrivacyScreens.h"
#include "privacy/SettingsCard.h"
#include "privacy/ThanksCard.h"
#include "telemetry/Consent.h"

#include <typeinfo>

namespace orvel::privacy
{
namespace
{
using test::appInfo;
using test::OverlayTest;
using test::theOverlay;

TEST_F (OverlayTest, theSettingsAndTheDetailsTakeTurnsAsOftenAsTheUserLikes)
{
    int changes = 0;
    auto* overlay = showPrivacySettings (*host, appInfo, [&] { ++changes; });
    ASSERT_EQ (theOverlay (*host), overlay);

    for (int round = 0; round < 3; ++round)
    {
        // The card is looked up again in every round because the links exchange it inside the same
        // overlay. A pointer kept from the round before must not be clicked.
        auto* settings = dynamic_cast<SettingsCard*> (overlay->getCard());
        ASSERT_NE (settings, nullptr) << "round " << round;

        test::click (settings->getUsageSwitch());
        EXPECT_EQ (changes, round + 1) << "each settings card tells its owner";

        test::click (settings->getDetailsLink());
        auto* details = dynamic_cast<DetailsCard*> (overlay->getCard());
        ASSERT_NE (details, nullptr) << "round " << round;
        test::click (details->getBackLink());
    }

    // The switches acted on the stored consent: on, off, on.
    EXPECT_TRUE (telemetry::readConsent().usage);
    EXPECT_TRUE (theOverlay (*host) == overlay);

    auto* settings = dynamic_cast<SettingsCard*> (overlay->getCard());
    ASSERT_NE (settings, nullptr);
    test::click (settings->getDoneButton());
    settle();
    EXPECT_TRUE (test::overlaysOver (*host).empty());
}

TEST_F (OverlayTest, aCardByNameShowsAloneWithNothingWiredAndOtherNamesShowNothing)
{
    struct Case { const char* name; const std::type_info* type; };

    for (const auto& c : { Case { "details", &typeid (DetailsCard) }, Case { "crash", &typeid (CrashCard) },
                           Case { "thanks", &typeid (ThanksCard) }, Case { "settings", &typeid (SettingsCard) } })
    {
        auto* overlay = showPrivacyCard (*host, appInfo, c.name);
        ASSERT_NE (overlay, nullptr) << c.name;
        EXPECT_EQ (theOverlay (*host), overlay);
        auto* card = overlay->getCard();
        // typeid compares the exact dynamic type, so a class derived from the expected card would
        // fail here, while a dynamic_cast would accept it.
        EXPECT_TRUE (typeid (*card) == *c.type) << c.name;

        if (auto* thanks = dynamic_cast<ThanksCard*> (card))
        {
            EXPECT_EQ (thanks->getHeadline(), "Thank you. Sharing is on.");
        }

        if (auto* crash = dynamic_cast<CrashCard*> (card))
        {
            test::click (crash->getSendButton());
            EXPECT_TRUE (overlay->isVisible()) << "the crash card's buttons do nothing here";
            overlay->dismiss (false);
        }
        else if (auto* details = dynamic_cast<DetailsCard*> (card))
            test::click (details->getBackLink()); // Back closes the overlay
        else
            overlay->dismiss (false);

        EXPECT_FALSE (overlay->isVisible()) << c.name;
        settle();
        EXPECT_TRUE (test::overlaysOver (*host).empty()) << c.name;
    }

    // "Details" differs from a known name in its capital and "settings2" in its last character, so
    // names must match whole and by case. An unknown name returns null and leaves no overlay
    // behind.
    for (const auto* word : { "", "Details", "question", "settings2" })
    {
        EXPECT_EQ (showPrivacyCard (*host, appInfo, word), nullptr) << word;
        EXPECT_TRUE (test::overlaysOver (*host).empty()) << word;
    }
}

} // namespace
} // namespace orvel::privacy
