#pragma once

#include "ui/FrameClock.h"

namespace orvelui
{

/** The glide of one slider: where its thumb or knob is drawn, which follows
    the slider's value with a time constant of 0.03 s after a jump (a scene
    recall, a reset, a remote move) and at once while the user drags it.
    One per slider that has been drawn, owned by the kit-wide registry from
    the first shownProportion until the slider is deleted. Message thread only. */
class SliderMotion final : private juce::Slider::Listener,
                           private juce::ComponentListener,
                           private juce::MouseListener
{
public:
    /** The proportion (0..1 along the slider) at which the look and feel draws
        the slider; makes the slider's entry on first use. */
    static float shownProportion (juce::Slider& slider);

    /** The slider's entry, or nullptr when it has none (tests). */
    static SliderMotion* find (juce::Slider& slider);

    explicit SliderMotion (juce::Slider& slider);
    ~SliderMotion() override;

    float getShown() const noexcept { return shown; }
    float getTarget() const noexcept { return target; }
    bool isAnimating() const noexcept { return animating; }
    bool isDetached() const noexcept { return detached; }

    /** Takes the slider's current proportion as the new target. */
    void update();

    /** The user drags the slider: the thumb follows the value at once. Called
        by the slider's mouse-drag events. */
    void dragged();

    /** The user let go of the slider. Called by its mouse-up events. */
    void released();

    static constexpr double timeConstant = 0.03;
    static constexpr float snapDistance = 0.0015f;

private:
    bool advance (double seconds);
    float currentProportion() const;

    void sliderValueChanged (juce::Slider*) override;
    void componentBeingDeleted (juce::Component&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::Slider& slider;
    bool detached = false;
    float shown = 0.0f;
    float target = 0.0f;
    bool animating = false;
    bool dragging = false;
    FrameClock clock;

    JUCE_DECLARE_NON_COPYABLE (SliderMotion)
};

} // namespace orvelui
