#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

/** The done or close callback of a panel shown in an asynchronously
    launched dialog: ends the dialog's modal state with 0, which closes and
    deletes it, or does nothing when the dialog has already gone. */
inline std::function<void()> makeCloseDialogStep (juce::DialogWindow* dialog)
{
    return [safeDialog = juce::Component::SafePointer<juce::DialogWindow> (dialog)] {
        if (safeDialog != nullptr)
            safeDialog->exitModalState (0);
    };
}

} // namespace tarvik
