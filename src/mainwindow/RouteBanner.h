#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

/** The window's one notice line under the top bar: a tone, a bold headline,
    a detail line (also the tooltip), up to a few action buttons (the first
    the primary one, leftmost), a close button and an optional countdown. A
    new notice replaces the one that shows. Owned by the main component for
    its whole life; message thread only (callers elsewhere post first). */
class RouteBanner final : public juce::Component,
                          public juce::SettableTooltipClient,
                          private juce::Timer
{
public:
    static constexpr int neutral = 0, good = 1, problem = 2;

    struct Action
    {
        juce::String label;
        std::function<void()> callback; // may be empty: the button only closes
        /** Offered while volunteer mode is locked too: only actions a
            volunteer may take (the desk's own switch). */
        bool whileLocked = false;
    };

    RouteBanner();

    /** Called whenever the banner shows or hides; the main component lays
        itself out again. */
    std::function<void()> onVisibilityChanged;

    /** Shows a notice in place of the current one. seconds 1 or more hides it
        that long after (restarting any countdown); 0 or less keeps it until
        closed or replaced. */
    void show (int tone, const juce::String& headline, const juce::String& detail,
               std::vector<Action> actions, int seconds);

    /** Hides the banner as its close button does. */
    void close();

    /** While locked only the actions marked whileLocked show (now and in
        later notices); the others come back when it is unlocked. */
    void setActionsLocked (bool locked);
    bool areActionsLocked() const noexcept { return actionsLocked; }
    /** The labels of the action buttons that show now, first to last. */
    juce::StringArray getOfferedActions() const;

    int getTone() const noexcept { return tone; }
    const juce::String& getHeadline() const noexcept { return headline; }
    const juce::String& getDetail() const noexcept { return detail; }
    const juce::OwnedArray<juce::TextButton>& getActionButtons() const noexcept { return actionButtons; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    /** The running countdown in milliseconds, 0 when none. */
    int getCountdownMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** The headline's and the detail's boxes as the last paint laid them out. */
    juce::Rectangle<int> getHeadlineArea() const;
    juce::Rectangle<int> getDetailArea() const;

    /** The countdown ran out: hides the banner (public so tests need not wait). */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Colour accentColour() const;
    juce::Rectangle<int> textArea() const;

    int tone = neutral;
    juce::String headline, detail;
    juce::OwnedArray<juce::TextButton> actionButtons;
    juce::Array<bool> buttonsWhileLocked;
    bool actionsLocked = false;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RouteBanner)
};

} // namespace tarvik
