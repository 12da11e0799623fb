/*
 * Polls on a timer until the moment is right to ask about sharing, shows the question or the crash
 * card, and stores what the user chose. The flag busy holds further looks back while a card waits
 * for its answer, and questionShown and crashShown limit the timer to one card of each kind. Card
 * callbacks reach the prompter and the overlay through weak references, which they test before
 * use.
 */
#include "privacy/Prompter.h"

#include "privacy/CrashCard.h"
#include "privacy/DetailsCard.h"
#include "privacy/Overlay.h"
#include "privacy/QuestionCard.h"
#include "privacy/ThanksCard.h"
#include "telemetry/Consent.h"
#include "telemetry/CrashReporter.h"
#include "telemetry/Session.h"

namespace orvel::privacy
{
namespace
{
    /** The callbacks of an overlay outlive neither the prompter nor the
        overlay: both are looked up again when the user acts. */
    using PrompterRef = juce::WeakReference<Prompter>;
    using OverlayRef = juce::Component::SafePointer<Overlay>;
}

Prompter::Prompter (juce::Component& hostToCover, PrivacyAppInfo info, std::function<bool()> canPromptTest)
    : host (&hostToCover), appInfo (std::move (info)), canPrompt (std::move (canPromptTest))
{
    startTimer (intervalMs);
}

Prompter::~Prompter()
{
    stopTimer();
}

void Prompter::timerCallback()
{
    // These early returns leave the timer running, so a hidden host, another modal component or a
    // refusal from canPrompt postpones the prompt to a later tick.
    if (busy || host == nullptr || ! host->isShowing())
        return;

    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    if (canPrompt && ! canPrompt())
        return;

    const auto consent = telemetry::readConsent();
    // An answer stored with policy version 0 counts as unsettled, so the question comes up even
    // though asked is true.
    const auto settled = consent.asked && consent.policyVersion > 0;

    if (! settled && ! questionShown)
    {
        // Both flags are set before the overlay opens, so that the reset of busy in its callback
        // always comes later.
        questionShown = busy = true;
        showQuestion();
        return;
    }

    if (settled && ! consent.crash && ! crashShown && ! telemetry::listCrashReports (appInfo.productId).isEmpty())
    {
        crashShown = busy = true;
        showCrashCard();
        return;
    }

    // Reached when nothing is left to ask, for example on the tick after the question was closed
    // without an answer: still unsettled, but already shown.
    stopTimer();
}

void Prompter::showQuestion()
{
    if (host == nullptr)
        return;

    auto card = std::make_unique<QuestionCard>();
    auto& question = *card;
    PrompterRef self (this);
    auto* overlay = Overlay::show (*host, std::move (card), [self] {
        if (self != nullptr)
            self->busy = false;
    });
    wireQuestion (question, *overlay);
}

void Prompter::wireQuestion (QuestionCard& card, Overlay& overlay)
{
    PrompterRef self (this);
    OverlayRef target (&overlay);

    card.choice = [self, target] (bool yes) {
        if (self != nullptr)
            self->answer (target.getComponent(), yes);
    };

    card.details = [self, target, info = appInfo] {
        if (self == nullptr || target == nullptr)
            return;

        auto details = std::make_unique<DetailsCard> (info);
        details->back = [self, target] {
            if (self != nullptr && target != nullptr)
                self->pushQuestionCard (*target);
        };
        target->pushCard (std::move (details));
    };
}

void Prompter::pushQuestionCard (Overlay& overlay)
{
    auto card = std::make_unique<QuestionCard>();
    wireQuestion (*card, overlay);
    overlay.pushCard (std::move (card));
}

void Prompter::answer (Overlay* overlay, bool yes)
{
    // A write that fails changes nothing the user can mend here: the card
    // still thanks them, and the stored consent stays as it was.
    telemetry::setConsent (yes, yes);
    // The session is told after the consent is stored, so that it can follow the new choice.
    telemetry::Session::getInstance().applyConsent();

    if (onAnswered)
        onAnswered (yes);

    if (overlay != nullptr)
        overlay->pushCard (std::make_unique<ThanksCard> (yes));

    // The question covered crash reports too. Without this, a "no" with crash records waiting
    // would meet the crash card's condition on a later tick.
    crashShown = true;
    busy = false;
}

void Prompter::showCrashCard()
{
    if (host == nullptr)
        return;

    auto card = std::make_unique<CrashCard> (appInfo);
    auto& crash = *card;
    PrompterRef self (this);
    auto* overlay = Overlay::show (*host, std::move (card), [self] {
        if (self != nullptr)
        {
            // Closing the card without a choice ends the prompting for this run, and the waiting
            // records are neither approved nor discarded here.
            self->busy = false;
            self->stopTimer();
        }
    });

    OverlayRef target (overlay);
    crash.choice = [self, target] (bool send, bool always) {
        if (self != nullptr)
            self->answerCrash (target.getComponent(), send, always);
    };
}

void Prompter::answerCrash (Overlay* overlay, bool send, bool always)
{
    // A refusal wins over always: send false with always true still discards the records. With
    // send true, always turns crash reports on and keeps the stored usage choice, while a single
    // approval leaves the consent alone.
    if (! send)
        telemetry::discardCrashReports (appInfo.productId);
    else if (always)
    {
        // The waiting records then go out with the sender's next batch.
        telemetry::setConsent (telemetry::readConsent().usage, true);
        telemetry::Session::getInstance().applyConsent();
    }
    else
        telemetry::approveCrashReports (appInfo.productId);

    busy = false;
    stopTimer();

    if (overlay != nullptr)
        overlay->dismiss (false);
}

} // namespace orvel::privacy
