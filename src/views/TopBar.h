#pragma once

#include "views/PlaceholderView.h"

#include <functional>

namespace tarvik
{

/** The strip across the top of the main window: title, the status boxes, the
    REC, Learn and Menu buttons, and the area the main window fills with the
    scene bar. Holds no model; the main window pushes its state in and
    installs its callbacks (an empty callback does nothing). Owned by the main
    component; message thread only. */
class TopBar final : public PlaceholderView,
                     public juce::SettableTooltipClient
{
public:
    /** The show's state the main window pushes on every tenth tick. */
    struct Status
    {
        juce::String sessionName;
        juce::String elapsed;       // "hh:mm:ss"
        double cpuLoad = 0.0;       // 0..1
        double latencyMs = 0.0;
        bool safeMode = false;
        int autoBypassed = 0;
        juce::String deviceName;
        juce::String routingText;
        bool deskMixes = false;
    };

    TopBar();

    std::function<void()> onMenu, onSafeModeClick, onElapsedClick, onLearn, onRecord, onRoutingClick;

    /** Stores the record and repaints. */
    void setStatus (const Status& newStatus);
    const Status& getStatus() const noexcept { return status; }

    /** Shows or hides the dot on the Learn button. */
    void setLearnDot (bool shouldShow);
    bool isLearnDotShown() const noexcept { return learnDot; }

    /** Where the main window places the scene bar. */
    juce::Rectangle<int> getSceneArea() const;

private:
    Status status;
    bool learnDot = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace tarvik
