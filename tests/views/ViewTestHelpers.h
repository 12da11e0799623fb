#pragma once

#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvik::test
{

/** A mouse event on component at position, pressed at down (the same point
    when not given), with the modifiers (buttons included) as the framework
    would deliver them. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                 std::optional<juce::Point<float>> down = std::nullopt, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, down.value_or (position), now, 1, dragged);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** A press and release at one point, as a click of that button. */
inline void clickAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys button = leftButton)
{
    component.mouseDown (mouseAt (component, position, button));
    component.mouseUp (mouseAt (component, position, button));
}

/** Clicks a button as the framework does (its click message arrives later)
    and runs messages until onClick ran; false when it never did. A click
    that closes the button's window may delete the button meanwhile. */
inline bool clickAndWait (juce::Button& button)
{
    auto done = false;
    const auto before = button.onClick;
    juce::Component::SafePointer<juce::Button> stillThere (&button);
    button.onClick = [&] { if (before != nullptr) before(); done = true; };
    button.triggerClick();
    const auto arrived = pumpUntil ([&] { return done; });

    if (stillThere != nullptr)
        stillThere->onClick = before;

    return arrived;
}

/** Sets the framework's current modifiers for the scope and clears them after. */
class ScopedModifiers
{
public:
    explicit ScopedModifiers (juce::ModifierKeys mods) { juce::ModifierKeys::currentModifiers = mods; }
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    JUCE_DECLARE_NON_COPYABLE (ScopedModifiers)
};

} // namespace tarvik::test
