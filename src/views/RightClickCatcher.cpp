/*
 * Filters presses in hitTest by the live button state and passThrough, so mouseDown forwards what
 * arrives without checking the button again.
 */
#include "views/RightClickCatcher.h"

namespace tarvik
{

RightClickCatcher::RightClickCatcher()
{
    setInterceptsMouseClicks (true, false);
}

bool RightClickCatcher::hitTest (int x, int y)
{
    if (! juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return false;

    return passThrough ? ! passThrough ({ x, y }) : true;
}

void RightClickCatcher::mouseDown (const juce::MouseEvent& e)
{
    if (onRightClick)
        onRightClick (e);
}

} // namespace tarvik
