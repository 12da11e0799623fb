/*
 * Confirms the user's answer with a headline that depends on whether sharing is on, a fixed second
 * line and an OK button that asks for the card to be closed. The text runs down from the top
 * margin while the button hangs from the bottom edge.
 */
#include "privacy/ThanksCard.h"

#include "privacy/PrivacyKit.h"

namespace orvel::privacy
{
namespace
{
    constexpr int margin = 24;
}

const char* const ThanksCard::subline = "You can change this any time in Settings.";

ThanksCard::ThanksCard (bool isSharingOn)
    : sharingOn (isSharingOn)
{
    ok.onClick = [this] { requestClose(); };
    addAndMakeVisible (ok);
}

juce::String ThanksCard::getHeadline() const
{
    return sharingOn ? "Thank you. Sharing is on." : "No problem. Nothing is shared.";
}

void ThanksCard::paint (juce::Graphics& g)
{
    Card::paint (g);
    const auto cw = juce::jmax (0, getWidth() - 2 * margin);
    CardColumn column (margin, getHeight() - margin);
    const auto headline = column.take (margin, cw, 24);
    column.gap (12);
    const auto second = column.take (margin, cw, 20);

    drawTextLine (g, getHeadline(), privacyFont (17.0f, true), colour (colours::brightText), headline, juce::Justification::centred);
    drawTextLine (g, subline, privacyFont (14.0f, false), colour (colours::mutedText), second, juce::Justification::centred);
}

void ThanksCard::resized()
{
    // The button's top lies 68 above the bottom edge, leaving the 24 margin under its 44 height.
    // At the preferred height of 164 it starts at 96, 16 below the text, which ends at 80.
    ok.setBounds (juce::Rectangle<int> (120, 44).withCentre ({ getWidth() / 2, getHeight() - 68 + 22 }));
}

} // namespace orvel::privacy
