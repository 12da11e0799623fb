#pragma once

#include "ui/LookAndFeel.h"

namespace tarvik
{

/** The application's look and feel, the default of every component. Made by
    the application at start-up and deleted after the windows; message thread
    only. */
class TarvikLookAndFeel : public orvelui::LookAndFeel
{
public:
    TarvikLookAndFeel();
    ~TarvikLookAndFeel() override = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvikLookAndFeel)
};

} // namespace tarvik
