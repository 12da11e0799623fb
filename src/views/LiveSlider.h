#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The slider of faders and knobs. A wheel gesture that moves more sideways
    than up and down goes to the parent (the strip list scrolls); any other
    is the slider's own, passed on only when the slider did not use it.
    Owned by its strip; message thread only. */
class LiveSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveSlider)
};

} // namespace tarvik
