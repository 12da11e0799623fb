/*
 * Draws a rounded button in one of two looks, chosen once by the style given at construction.
 * paintButton first asks bodyFor for the shape's rectangle, then fills it, adds the focus ring and
 * sets the text on top. The primary look reads glow through ringAlpha and ignores selected; the
 * other look does the reverse. Both fields are plain members, so changing them shows only at the
 * next repaint.
 */
#include "setup/WelcomePill.h"

#include "ui/SkinPalette.h"
#include "ui/Typefaces.h"

namespace tarvik
{

using orvelui::SkinPalette;

WelcomePill::WelcomePill (const juce::String& text, int styleToUse) : juce::Button (text), style (styleToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

float WelcomePill::ringAlpha (float glowAmount, bool highlighted)
{
    // Glow 0 still leaves a faint 0.05. Full glow gives 0.12, or 0.168 when highlighted.
    auto a = glowAmount * 0.07f + 0.05f;

    if (highlighted)
        a *= 1.4f;

    return juce::jlimit (0.0f, 1.0f, a);
}

juce::Rectangle<float> WelcomePill::bodyFor (juce::Rectangle<float> bounds, bool lifted)
{
    // A 128 x 40 button gets a 120 x 32 body. The margin leaves room for the lift and for most of
    // what is drawn around the body.
    auto body = juce::Rectangle<float> (bounds.getX() + 4.0f, bounds.getY() + 4.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 8.0f),
                                        juce::jmax (0.0f, bounds.getHeight() - 8.0f));
    return lifted ? body.translated (0.0f, -1.5f) : body;
}

void WelcomePill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Pressing cancels the lift, so the pill visibly drops by 1.5 pixels under the mouse.
    const auto body = bodyFor (getLocalBounds().toFloat(), highlighted && ! down);

    // A body this small has no room for a shape; drawing its corners would
    // ask for a negative radius.
    if (body.getWidth() <= 0.0f || body.getHeight() <= 0.0f)
        return;

    const auto radius = body.getHeight() * 0.5f;
    juce::Colour textColour;

    if (style != primary)
    {
        g.setColour (selected ? SkinPalette::bgControl : SkinPalette::bgPanel.withAlpha ((juce::uint8) 0xeb));
        g.fillRoundedRectangle (body, radius);

        // A stroke is centred on its path, so moving the path in by half the line width keeps the
        // outline inside the body. The radius shrinks by the same amount to keep the corners
        // concentric.
        const auto inset = selected ? 1.0f : 0.5f;
        const auto outlineColour = selected      ? SkinPalette::accent
                                   : highlighted ? SkinPalette::accent.withAlpha ((juce::uint8) 0x99)
                                                 : SkinPalette::accentDeep.withAlpha ((juce::uint8) 0x73);
        const auto outlined = body.reduced (inset);
        g.setColour (outlineColour);
        g.drawRoundedRectangle (outlined, juce::jmax (0.0f, radius - inset), selected ? 2.0f : 1.0f);
        textColour = selected ? SkinPalette::accentLight : SkinPalette::text;
    }
    else
    {
        const auto alphaByte = (juce::uint8) juce::roundToInt (ringAlpha (glow, highlighted) * 255.0f);

        // The three shapes overlap, so their equal alphas build up towards the body: at 0.12 each,
        // the innermost band reaches about 0.32.
        for (int n = 3; n >= 1; --n)
        {
            const auto grow = (float) n * 1.6f;
            g.setColour (SkinPalette::accent.withAlpha (alphaByte));
            g.fillRoundedRectangle (body.expanded (grow), radius + grow);
        }

        g.setGradientFill (juce::ColourGradient::vertical (SkinPalette::accentLight, body.getY(), SkinPalette::accent,
                                                           body.getBottom()));
        g.fillRoundedRectangle (body, radius);

        // The highlight line spans only the straight part of the top edge: 88 pixels on a 120 x 32
        // body. A pill no wider than it is high has no straight part.
        if (body.getWidth() > radius * 2.0f)
        {
            g.setColour (juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x59));
            g.fillRect (juce::Rectangle<float> (body.getX() + radius, body.getY() + 1.0f, body.getWidth() - radius * 2.0f, 1.0f));
        }

        textColour = SkinPalette::onAccent;
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (SkinPalette::accentLight.withAlpha ((juce::uint8) 0xcc));
        g.drawRoundedRectangle (body.expanded (2.5f), radius + 2.5f, 1.5f);
    }

    g.setColour (textColour);
    g.setFont (style == primary ? orvelui::skinFont (2, 14.5f) : orvelui::skinFont (1, 13.0f));
    g.drawText (getButtonText(), body, juce::Justification::centred, true);
}

} // namespace tarvik
