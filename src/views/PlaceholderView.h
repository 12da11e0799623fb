#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** A view that has its place, size and callbacks but not yet its drawing:
    a flat block in the theme's panel colour with its name in the middle.
    Owned by whoever owns the view; message thread only. */
class PlaceholderView : public juce::Component
{
public:
    explicit PlaceholderView (const juce::String& viewName);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderView)
};

} // namespace tarvik
