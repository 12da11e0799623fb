/*
 * Draws the rounded panel that consent cards paint over, asks for keyboard focus and runs the
 * close callback if one is set.
 */
#include "privacy/Card.h"

#include "privacy/PrivacyKit.h"

namespace orvel::privacy
{

Card::Card()
{
    setWantsKeyboardFocus (true);
}

void Card::paint (juce::Graphics& g)
{
    // Half-pixel edges keep the outline sharp; jmax prevents negative sizes.
    const juce::Rectangle<float> panel (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                        juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (colour (colours::cardPanel));
    g.fillRoundedRectangle (panel, 16.0f);
    g.setColour (colour (colours::cardOutline));
    g.drawRoundedRectangle (panel, 16.0f, 1.0f);
}

void Card::requestClose()
{
    if (close)
        close();
}

} // namespace orvel::privacy
