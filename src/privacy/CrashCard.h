#pragma once

#include "privacy/Card.h"
#include "privacy/PrivacyAppInfo.h"
#include "privacy/PrivacyControls.h"

namespace orvel::privacy
{

/** The offer to send the report of a crash in the last run. The tick
    "Always send crash reports without asking" starts unticked: a box ticked in
    advance is not consent. Owned by its overlay; message thread only. */
class CrashCard final : public Card
{
public:
    explicit CrashCard (const PrivacyAppInfo& appInfo);

    /** "Send report" (true, the tick's state) or "Don't send" (false, false). */
    std::function<void (bool send, bool always)> choice;

    juce::String getTitleText() const { return titleText; }
    static const char* const bodyText;

    struct Layout
    {
        juce::Rectangle<int> title, body, always, send, dontSend;
    };

    Layout layoutFor (int width, int height) const;

    int getPreferredWidth() override { return 560; }
    int getPreferredHeight (int width) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Tick& getAlwaysTick() noexcept { return always; }
    ChoiceButton& getSendButton() noexcept { return send; }
    ChoiceButton& getDontSendButton() noexcept { return dontSend; }

private:
    juce::String titleText;
    Tick always { "Always send crash reports without asking" };
    ChoiceButton send { "Send report", true };
    ChoiceButton dontSend { "Don't send", false };
};

} // namespace orvel::privacy
