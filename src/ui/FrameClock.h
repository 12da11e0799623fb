#pragma once

#include "ui/FrameTicks.h"

namespace orvelui
{

/** Drives one component's animation from the display refresh: while running,
    calls the step function on every frame with the seconds since the
    previous frame; once the step returns false, it detaches itself one
    message later (unless started again in between). Owned by whoever
    animates the component (a SliderMotion, a meter); the component must
    outlive it or be deleted first (the clock then stops at once). Message
    thread only. */
class FrameClock final : private juce::ComponentListener
{
public:
    /** Takes the seconds since the previous frame; returns true to keep running. */
    using Step = std::function<bool (double seconds)>;

    FrameClock (juce::Component& component, Step step);
    ~FrameClock() override;

    /** Starts frame callbacks, or keeps them running if a stop was pending. */
    void start();

    /** Ends frame callbacks at once. */
    void stop();

    /** True while frame callbacks are attached. */
    bool isAttached() const noexcept { return attachment != nullptr; }

private:
    void onFrame();
    void componentBeingDeleted (juce::Component&) override;

    juce::Component* component;
    Step step;
    std::unique_ptr<FrameAttachment> attachment;
    std::shared_ptr<FrameClock*> lifeToken;
    double previousFrame = 0.0;
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};

} // namespace orvelui
