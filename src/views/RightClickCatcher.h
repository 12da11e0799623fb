#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

/** An invisible cover over a whole strip or panel that takes right-clicks:
    it is hit only while the right mouse button is held, so every other
    press, hovering and the wheel reach what lies below; passThrough can let
    a right-click at a point through (insert rows that hold a plug-in). Its
    owner adds it last, over everything; message thread only. */
class RightClickCatcher : public juce::Component
{
public:
    RightClickCatcher();

    /** Called with a right-button press the catcher took. */
    std::function<void (const juce::MouseEvent&)> onRightClick;

    /** Given a point in the catcher's coordinates: true to let a right-click there through. */
    std::function<bool (juce::Point<int>)> passThrough;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightClickCatcher)
};

} // namespace tarvik
