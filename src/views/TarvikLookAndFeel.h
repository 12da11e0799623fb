#pragma once

#include "ui/LookAndFeel.h"

namespace tarvik
{

/** The application's look and feel, the default of every component: the
    kit's look with what the mixer adds. Reads the component properties
    "compact" (buttons: small font, tight text, flat fill with a thin
    outline), "smallFont" (buttons: small font, tight text), "primary" (as
    the kit, and a disabled primary is a faint accent outline with accent
    text) and "sendMode" (vertical sliders: an accent bar across the fader
    cap), and takes eleven more framework colour ids from the theme. Made by
    the application at start-up and deleted after the windows; message
    thread only. */
class TarvikLookAndFeel : public orvelui::LookAndFeel
{
public:
    TarvikLookAndFeel();
    ~TarvikLookAndFeel() override = default;

    /** The kit's colour ids, then the application's own from the theme. */
    void updateColours() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** Style 1 at 9.5 for "compact" and "smallFont" buttons; otherwise style 2
        for a primary and style 1 for others, at 0.36 h + 1 within 11..13.5. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** 21 for the vertical linear styles, 14 for the horizontal ones, 8 else:
        the framework insets a slider's travel by it. */
    int getSliderThumbRadius (juce::Slider&) override;

private:
    /** The eleven framework colour ids the application takes from the theme. */
    void setApplicationColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvikLookAndFeel)
};

} // namespace tarvik
