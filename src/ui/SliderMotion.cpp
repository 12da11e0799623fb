#include "ui/SliderMotion.h"

#include "ui/ReduceMotion.h"

#include <cmath>
#include <map>

namespace orvelui
{
namespace
{
    using Registry = std::map<juce::Slider*, std::unique_ptr<SliderMotion>>;

    Registry& registry()
    {
        static Registry entries;
        return entries;
    }
}

float SliderMotion::shownProportion (juce::Slider& slider)
{
    auto& entries = registry();
    auto found = entries.find (&slider);

    // A detached entry belongs to a deleted slider whose address came back.
    if (found != entries.end() && found->second->isDetached())
    {
        entries.erase (found);
        found = entries.end();
    }

    if (found == entries.end())
        found = entries.emplace (&slider, std::make_unique<SliderMotion> (slider)).first;

    found->second->update();
    return found->second->shown;
}

SliderMotion* SliderMotion::find (juce::Slider& slider)
{
    const auto found = registry().find (&slider);
    return found != registry().end() ? found->second.get() : nullptr;
}

SliderMotion::SliderMotion (juce::Slider& sliderToFollow)
    : slider (sliderToFollow),
      clock (sliderToFollow, [this] (double seconds) { return advance (seconds); })
{
    shown = target = currentProportion();
    slider.addListener (this);
    slider.addComponentListener (this);
    slider.addMouseListener (this, false);
}

SliderMotion::~SliderMotion()
{
    if (detached)
        return;

    slider.removeListener (this);
    slider.removeComponentListener (this);
    slider.removeMouseListener (this);
}

float SliderMotion::currentProportion() const
{
    return (float) juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
}

void SliderMotion::update()
{
    if (detached)
        return;

    const auto p = currentProportion();

    if (animating && std::abs (p - target) < 1.0e-6f)
        return;

    // Already showing the value: nothing moves, and a glide still running
    // towards an older value ends here instead of carrying the thumb away.
    if (shown == p)
    {
        target = p;
        animating = false;
        return;
    }

    target = p;

    if (dragging || reduceMotion())
    {
        shown = p;
        animating = false;
        return;
    }

    animating = std::abs (shown - p) > 1.0e-4f;

    if (animating)
        clock.start();
    else
        shown = p;
}

bool SliderMotion::advance (double seconds)
{
    if (! animating)
        return false;

    shown = approach (shown, target, seconds, timeConstant);

    if (std::abs (target - shown) < snapDistance)
    {
        shown = target;
        animating = false;
    }

    slider.repaint();
    return animating;
}

void SliderMotion::sliderValueChanged (juce::Slider*)
{
    update();
}

void SliderMotion::dragged()
{
    dragging = true;
    shown = target = currentProportion();
    animating = false;
}

void SliderMotion::released()
{
    dragging = false;
}

void SliderMotion::mouseDrag (const juce::MouseEvent&)
{
    dragged();
}

void SliderMotion::mouseUp (const juce::MouseEvent&)
{
    released();
}

void SliderMotion::componentBeingDeleted (juce::Component& component)
{
    // The Slider part of the object is already destroyed here (only its
    // Component base is left), and its value listeners went with it: only
    // the Component's own lists may be touched, and only through the Component.
    clock.stop();
    component.removeComponentListener (this);
    component.removeMouseListener (this);
    detached = true;

    juce::MessageManager::callAsync ([address = &slider]
    {
        auto& entries = registry();
        const auto found = entries.find (address);

        if (found != entries.end() && found->second->isDetached())
            entries.erase (found);
    });
}

} // namespace orvelui
