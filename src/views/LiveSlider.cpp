#include "views/LiveSlider.h"

#include <cmath>

namespace tarvik
{

void LiveSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The component's own handling hands the event to the parent; the
    // slider's hands it on too when it is disabled or did not move.
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        juce::Component::mouseWheelMove (e, wheel);
    else
        juce::Slider::mouseWheelMove (e, wheel);
}

} // namespace tarvik
