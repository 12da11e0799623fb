#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The welcome page's rounded button (WelcomeView::Pill): the primary style
    glows in the accent colour, the secondary style is outlined and can be
    drawn as chosen. Owned by the welcome page, which sets glow and selected
    and repaints; clicks go to the button's onClick. Message thread only. */
class WelcomePill final : public juce::Button
{
public:
    static constexpr int primary = 0;
    static constexpr int secondary = 1;

    /** A pill with the text; style 0 is primary, anything else secondary. */
    WelcomePill (const juce::String& text, int style);

    /** How strongly a primary pill glows, 0..1. */
    float glow = 0.0f;
    /** A secondary pill drawn as chosen. */
    bool selected = false;

    int getStyle() const noexcept { return style; }
    bool isPrimary() const noexcept { return style == primary; }

    /** The alpha of each glow ring of a primary pill. */
    static float ringAlpha (float glow, bool highlighted);

    /** Where the body sits inside bounds of the size: inset by 4, never
        negative, lifted 1.5 px while the pill is under the mouse and not down. */
    static juce::Rectangle<float> bodyFor (juce::Rectangle<float> bounds, bool lifted);

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    const int style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomePill)
};

} // namespace tarvik
