#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvelui
{

/** A running subscription to frame callbacks; deleting it ends them. */
class FrameAttachment
{
public:
    virtual ~FrameAttachment() = default;
};

/** Where frame clocks get their frames and their time from. The kit uses the
    display's refresh (JUCE's VBlankAttachment: on Linux a timer of the
    component's window, so only a component with a window gets frames);
    tests put a ManualFrameTicks in its place. Message thread only. */
class FrameTicks
{
public:
    virtual ~FrameTicks() = default;

    /** Calls onFrame on every frame of component until the result is deleted.
        The component must outlive the result. */
    virtual std::unique_ptr<FrameAttachment> attach (juce::Component& component, std::function<void()> onFrame) = 0;

    /** The time of the current frame, in seconds. */
    virtual double now() = 0;
};

/** The frame source in use: the display's refresh unless a
    ScopedFrameTicks replaced it. */
FrameTicks& frameTicks();

/** Puts another frame source in place for its lifetime (tests). */
class ScopedFrameTicks
{
public:
    explicit ScopedFrameTicks (FrameTicks& replacement);
    ~ScopedFrameTicks();

private:
    FrameTicks* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFrameTicks)
};

/** Frames on demand: advance (dt) moves the clock on and gives every live
    attachment one frame. For tests; message thread only. */
class ManualFrameTicks final : public FrameTicks
{
public:
    std::unique_ptr<FrameAttachment> attach (juce::Component& component, std::function<void()> onFrame) override;
    double now() override { return time; }

    /** Moves the time on by dt seconds and calls each attachment once. */
    void advance (double dt);

    /** How many attachments are live. */
    int attachedCount() const;

private:
    struct Subscription;
    double time = 1000.0;
    std::vector<std::shared_ptr<std::function<void()>>> subscriptions;
};

} // namespace orvelui
