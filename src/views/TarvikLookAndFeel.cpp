/*
 * Extends the kit's look and feel with the application's colours, fonts and button and slider
 * drawing. Each drawing override first decides whether the kit's version suits the component, from
 * flags in its properties and colours set on it, and otherwise draws it itself or adds to the
 * kit's result. Background, font and text of a button are decided in separate methods that test
 * the same flags, so a change to one case usually has to be made in all three. The colour ids are
 * set again after each colour update of the kit.
 */
#include "views/TarvikLookAndFeel.h"

#include "ui/KitDrawing.h"
#include "ui/Skins.h"
#include "ui/SliderMotion.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
    const juce::Identifier compactProperty ("compact");
    const juce::Identifier smallFontProperty ("smallFont");
    const juce::Identifier primaryProperty ("primary");
    const juce::Identifier sendModeProperty ("sendMode");

    float atLeastZero (float value) { return juce::jmax (0.0f, value); }

    bool isCompact (const juce::Component& c)   { return orvelui::hasFlag (c, compactProperty); }
    bool isSmallFont (const juce::Component& c) { return orvelui::hasFlag (c, smallFontProperty); }
    bool isPrimary (const juce::Component& c)   { return orvelui::hasFlag (c, primaryProperty); }

    /** A button that carries its own fill: its button colour, or when toggled
        on its button-on colour. */
    bool hasOwnFill (const juce::Button& button)
    {
        // isColourSpecified looks at the button itself, not at its parents or the look and feel. A
        // button with only a button-on colour therefore has its own fill just while it is toggled.
        return button.isColourSpecified (juce::TextButton::buttonColourId)
            || (button.getToggleState() && button.isColourSpecified (juce::TextButton::buttonOnColourId));
    }
} // namespace

// A virtual call made in a base constructor does not reach this class, so the application's ids
// have to be set here as well as in updateColours.
TarvikLookAndFeel::TarvikLookAndFeel()
{
    // The kit's constructor has set its own ids.
    setApplicationColours();
}

void TarvikLookAndFeel::updateColours()
{
    // The kit goes first, so where both set an id the application's colour wins.
    orvelui::LookAndFeel::updateColours();
    setApplicationColours();
}

void TarvikLookAndFeel::setApplicationColours()
{
    // The colours are copied when this runs; a later change of the theme shows only after
    // updateColours.
    const std::initializer_list<std::pair<int, juce::Colour>> colours {
        { juce::Slider::rotarySliderFillColourId, Theme::accent },
        { juce::Slider::rotarySliderOutlineColourId, Theme::controlHigh },
        { juce::ListBox::outlineColourId, Theme::outline },
        { juce::TableHeaderComponent::backgroundColourId, Theme::panelHigh },
        { juce::TableHeaderComponent::textColourId, Theme::textDim },
        { juce::TableHeaderComponent::outlineColourId, Theme::outline },
        { juce::ListBox::backgroundColourId, Theme::well },
        { juce::ProgressBar::backgroundColourId, Theme::well },
        { juce::ProgressBar::foregroundColourId, Theme::accent },
        { juce::HyperlinkButton::textColourId, Theme::accent },
        { juce::ComboBox::backgroundColourId, orvelui::shown (0xff1c1b19) },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

//==============================================================================
void TarvikLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool highlighted, bool down)
{
    // One pixel less than the button and offset by half a pixel, so a one-pixel outline centred on
    // the edge stays inside: height 30 gives a body from 0.5 to 29.5 and an outline from 0 to 30.
    const auto h = atLeastZero ((float) button.getHeight() - 1.0f);
    const auto w = atLeastZero ((float) button.getWidth() - 1.0f);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);
    const auto enabled = button.isEnabled(); // false when a parent is disabled too
    const auto toggled = button.getToggleState();
    const auto compact = isCompact (button);

    // Comes before the compact and own-fill tests, so a disabled primary looks the same whatever
    // else is set on it.
    if (isPrimary (button) && ! enabled)
    {
        // Never the gold gradient: a disabled main action must not look ready.
        const auto r = orvelui::buttonCornerRadius (h);
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 20));
        g.fillRoundedRectangle (body, r);
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 76));
        g.drawRoundedRectangle (body, r, 1.0f);
        return;
    }

    // An enabled primary without compact or a fill of its own also takes this path.
    if (! compact && ! hasOwnFill (button))
    {
        orvelui::LookAndFeel::drawButtonBackground (g, button, backgroundColour, highlighted, down);
        return;
    }

    // The radius follows the height up to a cap: a compact body reaches 6 at a height of 20,
    // another reaches 8 at about 27.
    const auto r = juce::jmin (0.3f * h, compact ? 6.0f : 8.0f);
    auto fill = toggled ? button.findColour (juce::TextButton::buttonOnColourId) : backgroundColour;

    if (! enabled)
        fill = fill.withMultipliedAlpha (0.5f);

    // Hover does not change a toggled fill, while a press darkens both kinds; a pressed, untoggled
    // button under the mouse gets both steps.
    if (highlighted && ! toggled)
        fill = fill.brighter (0.08f);

    if (down)
        fill = fill.darker (0.15f);

    g.setColour (fill);
    g.fillRoundedRectangle (body, r);

    if (compact)
    {
        g.setColour (button.findColour (juce::TextButton::textColourOffId).withAlpha (highlighted ? 0.6f : 0.4f));
        g.drawRoundedRectangle (body, r, 1.0f);
    }
    else
    {
        // A highlight just inside the top edge, kept off the rounded corners: w = 99 and r = 8
        // give a line from 8.5 to 91.5.
        g.setColour (orvelui::shown (0xffffffff).withAlpha (toggled ? 0.28f : 0.07f));
        g.drawLine (r + 0.5f, 1.5f, w + 0.5f - r, 1.5f, 1.0f);
    }
}

juce::Font TarvikLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (isCompact (button) || isSmallFont (button))
        return orvelui::skinFont (1, 9.5f);

    // Height 30 gives 11.8; up to about 27 the size stays at 11, and from 35 on at 13.5.
    return orvelui::skinFont (isPrimary (button) ? 2 : 1, juce::jlimit (11.0f, 13.5f, (float) buttonHeight * 0.36f + 1.0f));
}

void TarvikLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto enabled = button.isEnabled();
    const auto toggled = button.getToggleState();
    const auto tight = isCompact (button) || isSmallFont (button);
    const auto primary = isPrimary (button);
    const auto width = button.getWidth(), height = button.getHeight();
    juce::Colour colour;

    if (primary && ! enabled)
    {
        colour = Theme::accent.withAlpha ((juce::uint8) 191);
    }
    else if (! tight && ! hasOwnFill (button) && ! button.isColourSpecified (juce::TextButton::textColourOffId))
    {
        // The test is wider than the one for the background: a button with only its own off-text
        // colour gets the kit's background but has its text drawn here.
        orvelui::LookAndFeel::drawButtonText (g, button, highlighted, down);
        return;
    }
    else
    {
        // The text colours set on an enabled primary are ignored on this path.
        if (primary)
            colour = Theme::onAccent;
        else
            colour = button.findColour (toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

        // The same half alpha as the disabled fill in drawButtonBackground.
        if (! enabled)
            colour = colour.withMultipliedAlpha (0.5f);
    }

    // A disabled primary keeps the wide inset even when it is compact, though getTextButtonFont
    // still gives it the small font.
    const auto inset = tight && ! (primary && ! enabled) ? juce::Point<int> (2, 1) : juce::Point<int> (6, 2);

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, height));
    g.drawFittedText (button.getButtonText(), inset.x, inset.y, juce::jmax (0, width - 2 * inset.x),
                      juce::jmax (0, height - 2 * inset.y), juce::Justification::centred, 1);
}

juce::Font TarvikLookAndFeel::getPopupMenuFont()
{
    return orvelui::skinFont (1, 13.0f);
}

juce::Font TarvikLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return orvelui::skinFont (1, 12.5f);
}

//==============================================================================
void TarvikLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // The kit draws first, because the accent bar has to lie on top of the cap.
    orvelui::LookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

    if (style != juce::Slider::LinearVertical || ! orvelui::hasFlag (slider, sendModeProperty))
        return;

    // At the glided position, where the kit drew the cap, so the bar covers its centre mark.
    const auto w = atLeastZero ((float) width), h = atLeastZero ((float) height);
    const auto cx = (float) x + w / 2.0f;
    // Proportion 1 is the top and 0 the bottom: y = 10, h = 200 and 0.75 give 60. Using sliderPos
    // instead could part the bar from the cap during a glide.
    const auto ty = (float) y + (1.0f - orvelui::SliderMotion::shownProportion (slider)) * h;
    const auto cw = orvelui::faderCapSize (w).x;

    g.setColour (Theme::accent);
    // Three pixels stay free at each side of the cap, so a cap 30 wide gets a bar of 24; a cap
    // under 6 gets none.
    g.fillRect (cx - cw / 2.0f + 3.0f, ty - 1.5f, atLeastZero (cw - 6.0f), 3.0f);
}

int TarvikLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    switch (slider.getSliderStyle())
    {
        case juce::Slider::LinearVertical:
        case juce::Slider::LinearBarVertical:
        case juce::Slider::TwoValueVertical:
        case juce::Slider::ThreeValueVertical:
            return 21;

        case juce::Slider::LinearHorizontal:
        case juce::Slider::LinearBar:
        case juce::Slider::TwoValueHorizontal:
        case juce::Slider::ThreeValueHorizontal:
            return 14;

        // The rotary styles and the increment buttons end up here.
        default:
            return 8;
    }
}

} // namespace tarvik
