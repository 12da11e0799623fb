#pragma once

#include "privacy/PrivacyAppInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvel::privacy
{

class Overlay;

/** Decides when the user is asked about sharing: once a run, a little after
    start-up, while no answer is stored; otherwise, once, when crash records
    of this product wait while crash reports are off. Shows its cards in
    overlays over the host and writes the answers. Owned by the application,
    made once the window has its content and deleted before the usage
    session ends; overlays it opened stay harmless after it is gone. Message
    thread only. */
class Prompter : public juce::Timer
{
public:
    static constexpr int intervalMs = 1500;

    /** Starts the timer. canPrompt, when set, holds the prompts back while
        it returns false (the volunteer view locked, no window). */
    Prompter (juce::Component& host, PrivacyAppInfo appInfo, std::function<bool()> canPrompt);
    ~Prompter() override;

    /** Called with the answer to the question, when set. */
    std::function<void (bool yes)> onAnswered;

    /** One look: the question, the crash card, or nothing more this run. */
    void timerCallback() override;

    /** The question in a new overlay over the host. */
    void showQuestion();

    /** Stores the answer to the question for usage and crash reports alike
        and shows the thanks card in the overlay, when it still exists. */
    void answer (Overlay* overlay, bool yes);

    /** The crash card's answer: discard, approve the waiting records, or
        turn crash reports on for good; then the overlay closes. */
    void answerCrash (Overlay* overlay, bool send, bool always);

    /** One of the prompter's overlays is open. */
    bool isBusy() const noexcept { return busy; }
    bool wasQuestionShown() const noexcept { return questionShown; }

private:
    /** A fresh question on the overlay, wired as the first. */
    void pushQuestionCard (Overlay& overlay);
    void wireQuestion (class QuestionCard& card, Overlay& overlay);
    void showCrashCard();

    juce::Component::SafePointer<juce::Component> host;
    PrivacyAppInfo appInfo;
    std::function<bool()> canPrompt;
    bool questionShown = false;
    bool crashShown = false;
    bool busy = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Prompter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Prompter)
};

} // namespace orvel::privacy
