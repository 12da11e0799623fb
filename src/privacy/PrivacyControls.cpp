/*
 * Paints the four controls of the consent cards on top of JUCE's button classes, which keep the
 * click, hover and toggle state. Each constructor runs prepareControl, and each paintButton reads
 * the present state and draws the control afresh in the kit's colours and fonts. The focus rings,
 * drawn when the control itself has the keyboard focus, lie partly outside its bounds and rely on
 * the unclipped painting set in prepareControl.
 */
#include "privacy/PrivacyControls.h"

#include "privacy/PrivacyKit.h"

#include <cmath>

namespace orvel::privacy
{
namespace
{
    // Half a pixel in on every side, so that a 1-pixel outline, centred on this edge, fills whole
    // pixels: a 100 by 40 button gives 99 by 39 from 0.5. Tiny controls stop at zero size.
    juce::Rectangle<float> innerRectangle (const juce::Component& c)
    {
        return { 0.5f, 0.5f, juce::jmax (0.0f, (float) c.getWidth() - 1.0f), juce::jmax (0.0f, (float) c.getHeight() - 1.0f) };
    }

    void prepareControl (juce::Button& button)
    {
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Focus rings reach a little outside the control.
        button.setPaintingIsUnclipped (true);
    }
}

ChoiceButton::ChoiceButton (const juce::String& text, bool isPrimaryButton)
    : juce::Button (text), primary (isPrimaryButton)
{
    prepareControl (*this);
}

void ChoiceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto inner = innerRectangle (*this);

    if (primary)
    {
        // A pressed button counts as highlighted too, so down has to be tested first.
        g.setColour (colour (down ? colours::accentPressed : highlighted ? colours::accentHover : colours::accent));
        g.fillRoundedRectangle (inner, 10.0f);
    }
    else
    {
        if (highlighted)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
            g.fillRoundedRectangle (inner, 10.0f);
        }

        g.setColour (colour (down ? colours::secondaryPressed : colours::controlOutline));
        g.drawRoundedRectangle (inner, 10.0f, 1.0f);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (colour (colours::accentHover));
        // The ring lies 1.5 outside, and half of its 1.5 stroke falls beyond that, so it reaches
        // 2.25 pixels past the bounds.
        g.drawRoundedRectangle (-1.5f, -1.5f, (float) getWidth() + 3.0f, (float) getHeight() + 3.0f, 12.0f, 1.5f);
    }

    drawTextLine (g, getButtonText(), privacyFont (15.0f, primary),
                  colour (primary ? colours::onAccent : colours::brightText),
                  getLocalBounds(), juce::Justification::centred);
}

Link::Link (const juce::String& text, float heightOfFont)
    : juce::Button (text), fontHeight (heightOfFont)
{
    prepareControl (*this);
}

int Link::getIdealWidth() const
{
    return (int) std::ceil (privacyFont (fontHeight, false).getStringWidthFloat (getButtonText())) + 2;
}

void Link::paintButton (juce::Graphics& g, bool, bool)
{
    const auto over = isOver();
    const auto linkColour = colour (over ? colours::accentHover : colours::accent);
    drawTextLine (g, getButtonText(), privacyFont (fontHeight, false), linkColour,
                  getLocalBounds(), juce::Justification::centredLeft);

    if (over || hasKeyboardFocus (false))
    {
        g.setColour (linkColour);
        // The line sits 0.6 of the font height below the middle: font height 14 in a 20-pixel row
        // gives 10 + 8 = 18. The 2 spare pixels of getIdealWidth are taken off again, so it ends
        // with the text.
        g.fillRect (0, getHeight() / 2 + (int) (0.6f * fontHeight), juce::jmax (0, getIdealWidth() - 2), 1);
    }
}

Switch::Switch()
    : juce::ToggleButton (juce::String())
{
    prepareControl (*this);
}

juce::Rectangle<float> Switch::getTrack() const
{
    return juce::Rectangle<float> (52.0f, 30.0f).withCentre (getLocalBounds().toFloat().getCentre());
}

void Switch::paintButton (juce::Graphics& g, bool, bool)
{
    const auto track = getTrack();
    const auto on = getToggleState();
    const auto over = isOver();

    g.setColour (colour (on ? (over ? colours::accentHover : colours::accent)
                            : (over ? colours::switchOffHover : colours::controlOutline)));
    g.fillRoundedRectangle (track, 15.0f);

    g.setColour (colour (on ? colours::onAccent : colours::brightText));
    // 3 pixels of track show around the 24-pixel knob at either end: 25 + 24 = 49 leaves 3 of the
    // 52, and 3 + 24 = 27 leaves 3 of the 30.
    g.fillEllipse (track.getX() + (on ? 25.0f : 3.0f), track.getY() + 3.0f, 24.0f, 24.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (colour (colours::accentHover));
        g.drawRoundedRectangle (track.expanded (2.5f), 17.0f, 1.5f);
    }
}

Tick::Tick (const juce::String& text)
    : juce::ToggleButton (text)
{
    prepareControl (*this);
}

void Tick::paintButton (juce::Graphics& g, bool, bool)
{
    // Centres the 18-pixel box; a control 16 high gives 8 - 9 = -1, so the box then reaches past
    // the bounds.
    const auto top = (float) (getHeight() / 2 - 9);
    const juce::Rectangle<float> box (0.0f, top, 18.0f, 18.0f);
    const auto ticked = getToggleState();

    if (ticked)
    {
        g.setColour (colour (colours::accent));
        g.fillRoundedRectangle (box, 4.0f);
    }

    g.setColour (colour (ticked ? colours::accent : isOver() ? colours::mutedText : colours::controlOutline));
    g.drawRoundedRectangle (box, 4.0f, 1.2f);

    if (ticked)
    {
        juce::Path mark;
        // The box starts at x 0, so these x values are absolute while the y values count from its
        // top.
        mark.startNewSubPath (4.5f, top + 9.0f);
        mark.lineTo (7.8f, top + 13.0f);
        mark.lineTo (14.0f, top + 5.0f);
        g.setColour (colour (colours::onAccent));
        g.strokePath (mark, juce::PathStrokeType (2.0f));
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (colour (colours::accentHover));
        g.drawRoundedRectangle (-2.0f, top - 2.0f, 22.0f, 22.0f, 5.0f, 1.2f);
    }

    drawTextLine (g, getButtonText(), privacyFont (14.0f, false), colour (colours::bodyText),
                  getLocalBounds().withTrimmedLeft (28), juce::Justification::centredLeft);
}

} // namespace orvel::privacy
