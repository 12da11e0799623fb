#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvelui
{

/** The kit's look and feel: makes the embedded Inter the default sans-serif
    face and takes the framework's colour ids from the skin palette. The
    application makes one (its own subclass) at start-up and deletes it after
    the windows; message thread only. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override = default;

    /** Sets the default sans-serif typeface to style 0 and the framework's
        colour ids from the current palette. The constructor calls it, and so
        does applySkin after every skin change. */
    virtual void updateColours();

    /** The default sans-serif family becomes Inter (SemiBold when the font
        asks for bold); any other family is looked up the framework's way. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace orvelui
