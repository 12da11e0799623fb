// The one-to-one routing line under the top bar.
#include "mainwindow/ModeBand.h"

#include "ui/SkinPalette.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
// The routing-mode button's menu (and the top bar's ROUTING box, which opens
// the same menu) holds the entry that brings the band back.
constexpr const char* hideTooltip = "Hide this line (the routing-mode button above the strips brings it back)";
} // namespace

ModeBand::ModeBand()
{
    addAndMakeVisible (mixInsteadButton);
    hideButton.setTooltip (hideTooltip);
    addAndMakeVisible (hideButton);
}

ModeBand::Layout ModeBand::layOut (int w, int h)
{
    Layout layout;
    const auto buttonHeight = juce::jmax (h - 8, 0);

    auto r = juce::jmax (w - 20, 0);
    const auto hideWidth = juce::jmin (r, 56);
    r -= hideWidth;
    layout.hide = { 10 + r, 4, hideWidth, buttonHeight };

    r -= juce::jmin (r, 8);
    const auto mixWidth = juce::jmin (r, 190);
    layout.mixInstead = { 10 + r - mixWidth, 4, mixWidth, buttonHeight };

    // The text ends 16 px before the "Mix in Orvel Rack instead" button.
    const auto room = juce::jmax (w - 44, 0);
    const auto x = 14 + juce::jmin (juce::jmax (w - 28, 0), 16);
    layout.text = { x, 0, room - juce::jmin (room, hideWidth + mixWidth + 20), juce::jmax (h, 0) };
    return layout;
}

void ModeBand::resized()
{
    const auto layout = layOut (getWidth(), getHeight());
    hideButton.setBounds (layout.hide);
    mixInsteadButton.setBounds (layout.mixInstead);
}

void ModeBand::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (orvelui::shown (fillColour));

    g.setColour (orvelui::shown (lineColour));
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, h - 1, w, 1);

    g.setColour (orvelui::SkinPalette::good);
    g.fillEllipse (14.0f, (float) h / 2.0f - 3.5f, 7.0f, 7.0f);

    g.setColour (orvelui::shown (textColour));
    g.setFont (orvelui::skinFont (0, 12.5f));
    g.drawFittedText (lineText, layOut (w, h).text, juce::Justification::centredLeft, 1, 0.85f);
}

} // namespace tarvik
