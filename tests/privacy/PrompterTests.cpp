/*
 * Drives the prompter by calling its timer callback by hand and checks what it shows, what it
 * stores and when it stops its timer. A tick with no stored answer leads to the question card;
 * with stored consent that has crash reports off, a waiting crash record leads to the crash card.
 * Each test gets its cards through the overlay on the host, clicks them, then reads the consent
 * and the crash records back. One prompter object stands for one run of the program, so a test
 * that needs another run makes another prompter.
 */
#include "OverlayTestKit.h"

#include "privacy/CrashCard.h"
#include "privacy/DetailsCard.h"
#include "privacy/Prompter.h"
#include "privacy/QuestionCard.h"
#include "privacy/ThanksCard.h"
#include "telemetry/Consent.h"
#include "telemetry/CrashReporter.h"

namespace orvel::privacy
{
namespace
{
using test::appInfo;
using test::theOverlay;

// Consent that is already answered, so no question comes up, with crash reports off, so a waiting
// record is something to ask about. Usage is on to let the tests see that a crash answer leaves it
// alone.
constexpr const char* settledNoCrash =
    R"({"v": 1, "usage": true, "crash": false, "deviceId": "test-device", "policyVersion": 1, "askedAt": "2026-01-01T00:00:00Z"})";

class PrompterTest : public test::OverlayTest
{
protected:
    // The callback reads the fixture's flag at each call instead of copying it, so a test can
    // change the permission while the prompter exists.
    std::unique_ptr<Prompter> makePrompter()
    {
        return std::make_unique<Prompter> (*host, appInfo, [this] { return allowed; });
    }

    // Gives null both when no overlay is open and when the open one holds another type of card.
    // The pointer is good until the overlay exchanges or drops its card, so tests call this again
    // after each such click.
    template <typename CardType>
    CardType* shownCard() const
    {
        auto* overlay = theOverlay (*host);
        return overlay != nullptr ? dynamic_cast<CardType*> (overlay->getCard()) : nullptr;
    }

    bool allowed = true;
};

TEST_F (PrompterTest, theFirstTickWithoutAnAnswerAsksOnceAndNothingMoreWhileItIsOpen)
{
    auto prompter = makePrompter();
    EXPECT_TRUE (prompter->isTimerRunning());
    EXPECT_EQ (prompter->getTimerInterval(), Prompter::intervalMs);

    // Calling the callback directly makes a tick happen now, so no test waits for the real
    // interval.
    prompter->timerCallback();
    ASSERT_NE (shownCard<QuestionCard>(), nullptr);
    EXPECT_TRUE (prompter->isBusy());

    prompter->timerCallback();
    prompter->timerCallback();
    EXPECT_EQ (test::overlaysOver (*host).size(), 1u);
    EXPECT_FALSE (telemetry::consentFile().exists()) << "showing the question writes nothing";
}

TEST_F (PrompterTest, nothingIsShownWhileTheHostCannotBeAsked)
{
    // Each block function sets up one obstacle and hands back the function that removes it, so the
    // loop below can treat all the obstacles alike.
    struct Blocker
    {
        const char* name;
        std::function<std::function<void()>()> block; // returns the undo
    };

    const Blocker blockers[] = {
        { "canPrompt says no", [this]() -> std::function<void()> {
              allowed = false;
              return [this] { allowed = true; };
          } },
        { "a modal component is up", []() -> std::function<void()> {
              // The returned undo function holds a shared pointer to the component, which keeps it
              // alive while it is modal and after this function returns.
              auto modal = std::make_shared<juce::Component>();
              modal->setSize (100, 100);
              modal->addToDesktop (juce::ComponentPeer::windowIsTemporary);
              modal->setVisible (true);
              modal->enterModalState (false);
              return [modal] { modal->exitModalState (0); modal->removeFromDesktop(); };
          } },
        { "the host is hidden", [this]() -> std::function<void()> {
              host->setVisible (false);
              return [this] { host->setVisible (true); };
          } },
    };

    for (const auto& blocker : blockers)
    {
        // Every obstacle needs its own prompter, because the dismiss at the end of a round
        // finishes that prompter's run. The dismiss stores no answer, so the next prompter has a
        // question to ask again.
        auto prompter = makePrompter();
        auto undo = blocker.block();
        prompter->timerCallback();
        prompter->timerCallback();
        EXPECT_TRUE (test::overlaysOver (*host).empty()) << blocker.name;
        EXPECT_TRUE (prompter->isTimerRunning()) << blocker.name << ": it tries again later";
        // The obstacle has to go before the third tick. The first two ticks must have left the
        // timer running and the run unused, or the question could not appear now.
        undo();
        settle();

        prompter->timerCallback();
        EXPECT_NE (shownCard<QuestionCard>(), nullptr) << blocker.name << ": asked once it is lifted";
        theOverlay (*host)->dismiss (false);
        settle();
    }
}

TEST_F (PrompterTest, escapeWritesNothingAndEndsTheRunButTheNextRunAsksAgain)
{
    auto prompter = makePrompter();
    prompter->timerCallback();
    auto* question = shownCard<QuestionCard>();
    ASSERT_NE (question, nullptr);

    ASSERT_TRUE (test::pressKey (*question, juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    EXPECT_TRUE (test::overlaysOver (*host).empty());
    EXPECT_FALSE (prompter->isBusy());

    // This tick finds the host free and no stored answer, yet shows nothing. The prompter itself
    // remembers that it has asked, and here it also stops its timer.
    prompter->timerCallback();
    EXPECT_TRUE (test::overlaysOver (*host).empty()) << "not asked twice in a run";
    EXPECT_FALSE (prompter->isTimerRunning());
    EXPECT_FALSE (telemetry::consentFile().exists());

    // With no consent file written, nothing carries the closed question over to the next prompter,
    // which therefore asks again.
    prompter.reset();
    auto nextRun = makePrompter();
    nextRun->timerCallback();
    EXPECT_NE (shownCard<QuestionCard>(), nullptr);
}

TEST_F (PrompterTest, detailsThenBackGiveAFreshQuestionWhoseButtonsWork)
{
    auto prompter = makePrompter();
    prompter->timerCallback();
    auto* overlay = theOverlay (*host);
    ASSERT_NE (overlay, nullptr);
    auto* first = shownCard<QuestionCard>();
    ASSERT_NE (first, nullptr);

    // Details and Back exchange cards inside one overlay, and Back builds another question card.
    // Going round twice shows that the links of a rebuilt card are wired too, not just those of
    // the first.
    test::click (first->getDetailsLink());
    auto* details = shownCard<DetailsCard>();
    ASSERT_NE (details, nullptr);

    test::click (details->getBackLink());
    auto* fresh = shownCard<QuestionCard>();
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (fresh, first);
    EXPECT_EQ (theOverlay (*host), overlay) << "the same overlay";

    // Around once more, then the fresh card answers.
    test::click (fresh->getDetailsLink());
    test::click (shownCard<DetailsCard>()->getBackLink());
    fresh = shownCard<QuestionCard>();
    ASSERT_NE (fresh, nullptr);

    test::click (fresh->getYesButton());
    auto* thanks = shownCard<ThanksCard>();
    ASSERT_NE (thanks, nullptr);
    EXPECT_EQ (thanks->getHeadline(), "Thank you. Sharing is on.");
    const auto consent = telemetry::readConsent();
    EXPECT_TRUE (consent.asked && consent.usage && consent.crash);
    EXPECT_GT (consent.policyVersion, 0);
}

TEST_F (PrompterTest, noThanksWritesBothOffThanksAndNoCrashCardFollows)
{
    // The record is there before the first tick, which still brings up the question: the missing
    // answer comes before the crash report.
    const auto record = waitingCrashRecord ("orvel-rack", 1);
    auto prompter = makePrompter();
    std::vector<bool> answers;
    prompter->onAnswered = [&] (bool yes) { answers.push_back (yes); };

    prompter->timerCallback();
    auto* question = shownCard<QuestionCard>();
    ASSERT_NE (question, nullptr);
    test::click (question->getNoButton());

    const auto consent = telemetry::readConsent();
    EXPECT_TRUE (consent.asked);
    EXPECT_FALSE (consent.usage);
    EXPECT_FALSE (consent.crash);
    // Comparing the whole vector checks the number of calls as well as the value: a second call
    // would give two entries and fail.
    EXPECT_EQ (answers, std::vector<bool> { false });
    EXPECT_FALSE (prompter->isBusy());

    auto* thanks = shownCard<ThanksCard>();
    ASSERT_NE (thanks, nullptr);
    EXPECT_EQ (thanks->getHeadline(), "No problem. Nothing is shared.");
    test::click (thanks->getOkButton());
    settle();
    EXPECT_TRUE (test::overlaysOver (*host).empty());

    // Turning crash reports off dropped the waiting record; even with one
    // written afterwards, the crash card does not follow the question.
    EXPECT_FALSE (record.exists());
    // A new record is needed here because the answer removed the first one. Without it the ticks
    // below would have nothing to offer and would prove nothing about the run being over.
    waitingCrashRecord ("orvel-rack", 2);
    prompter->timerCallback();
    prompter->timerCallback();
    EXPECT_TRUE (test::overlaysOver (*host).empty());
    EXPECT_FALSE (prompter->isTimerRunning());
}

// One answer on the crash card and the state it must leave. recordWaits says whether the record
// file still exists, recordApproved whether it is listed as approved, and crashOn whether the
// stored consent now allows crash reports. With send and always both true, the record stays where
// it is and the consent changes; with send alone, the record leaves its place for the approved
// list and the consent stays off.
struct CrashAnswer
{
    const char* name;
    bool send, always;
    bool recordWaits, recordApproved, crashOn;
};

class CrashAnswers : public PrompterTest, public ::testing::WithParamInterface<CrashAnswer> {};

TEST_P (CrashAnswers, theCrashCardOpensOnceAndItsAnswerDoesWhatItSays)
{
    const auto& c = GetParam();
    writeConsentText (settledNoCrash);
    const auto record = waitingCrashRecord ("orvel-rack", 1);
    const auto otherProducts = waitingCrashRecord ("orvel-other", 1);

    auto prompter = makePrompter();
    prompter->timerCallback();
    auto* card = shownCard<CrashCard>();
    ASSERT_NE (card, nullptr);

    // The tick is set without notifying listeners, and the click that follows is what gives the
    // answer.
    card->getAlwaysTick().setToggleState (c.always, juce::dontSendNotification);
    // Both sides are cast to the common base because the conditional operator needs one type for
    // the two buttons.
    test::click (c.send ? (juce::Component&) card->getSendButton() : (juce::Component&) card->getDontSendButton());
    EXPECT_FALSE (theOverlay (*host) != nullptr) << "closed at once";
    EXPECT_FALSE (prompter->isBusy());
    EXPECT_FALSE (prompter->isTimerRunning());
    settle();
    EXPECT_TRUE (test::overlaysOver (*host).empty());

    EXPECT_EQ (record.exists(), c.recordWaits);
    EXPECT_EQ (telemetry::listApprovedCrashReports ("orvel-rack").size(), c.recordApproved ? 1 : 0);
    EXPECT_TRUE (otherProducts.exists()) << "another product's record is its own";

    const auto consent = telemetry::readConsent();
    EXPECT_TRUE (consent.usage) << "the usage answer stays";
    EXPECT_EQ (consent.crash, c.crashOn);

    prompter->timerCallback();
    EXPECT_TRUE (test::overlaysOver (*host).empty()) << "once a run";
}

// The names become part of the test names, so they may hold letters, digits and underscores but no
// spaces. Don't send is covered without the tick.
INSTANTIATE_TEST_SUITE_P (PrompterTest, CrashAnswers,
    ::testing::Values (CrashAnswer { "dontSendDiscards", false, false, false, false, false },
                       CrashAnswer { "sendAlwaysTurnsCrashReportsOn", true, true, true, false, true },
                       CrashAnswer { "sendOnceApprovesTheWaitingRecords", true, false, false, true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

// A record of another product counts as nothing to ask, and that tick already ends the run. The
// record written later therefore needs a second prompter to be noticed.
TEST_F (PrompterTest, theCrashCardWaitsForItsOwnProductsRecordsAndADismissEndsTheRun)
{
    writeConsentText (settledNoCrash);
    waitingCrashRecord ("orvel-other", 1);
    auto prompter = makePrompter();
    prompter->timerCallback();
    EXPECT_TRUE (test::overlaysOver (*host).empty());
    EXPECT_FALSE (prompter->isTimerRunning()) << "nothing to ask: done for this run";

    const auto record = waitingCrashRecord ("orvel-rack", 1);
    auto next = makePrompter();
    next->timerCallback();
    auto* overlay = theOverlay (*host);
    ASSERT_NE (overlay, nullptr);
    // The point near the corner hits the overlay outside its card, which closes it without an
    // answer. The run ends as it does after an answer, but the record stays for a later run.
    test::clickAt (*overlay, { 4, 4 });
    EXPECT_FALSE (next->isBusy());
    EXPECT_FALSE (next->isTimerRunning());
    EXPECT_TRUE (record.exists()) << "dismissed, not answered";
}

TEST_F (PrompterTest, aPrompterDeletedUnderItsOpenQuestionLeavesCardsThatDoNothing)
{
    auto prompter = makePrompter();
    prompter->timerCallback();
    auto* question = shownCard<QuestionCard>();
    ASSERT_NE (question, nullptr);
    // The overlay and its card stay open without the prompter, so the question pointer remains
    // usable. The details click must change nothing, or the yes button clicked next would belong
    // to a card that has been replaced.
    prompter.reset();

    test::click (question->getDetailsLink());
    test::click (question->getYesButton());
    EXPECT_FALSE (telemetry::consentFile().exists());

    auto* overlay = theOverlay (*host);
    ASSERT_NE (overlay, nullptr);
    test::clickAt (*overlay, { 4, 4 }); // onClose finds no prompter
    settle();
    EXPECT_TRUE (test::overlaysOver (*host).empty());
}

} // namespace
} // namespace orvel::privacy
