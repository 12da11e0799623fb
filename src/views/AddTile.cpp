#include "views/AddTile.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
constexpr float cornerRadius = 8.0f, outlineInset = 2.0f, outlineWidth = 1.5f;
constexpr float dashLengths[] = { 6.0f, 5.0f };
constexpr juce::uint8 outlineAlpha = 0x73;
} // namespace

AddTile::AddTile()
{
    monoButton.setTooltip ("Add a mono channel after the last one, on the next free input");
    stereoButton.setTooltip ("Add a stereo channel after the last one, on the next free pair of inputs");
    monoButton.onClick = [this] { if (onMono != nullptr) onMono(); };
    stereoButton.onClick = [this] { if (onStereo != nullptr) onStereo(); };
    severalButton.onClick = [this] { if (onSeveral != nullptr) onSeveral(); };
    addAndMakeVisible (monoButton);
    addAndMakeVisible (stereoButton);
    addAndMakeVisible (severalButton);
}

int AddTile::blockTop (int height) noexcept
{
    return height / 2 - juce::jmin (height, blockHeight) / 2;
}

void AddTile::paint (juce::Graphics& g)
{
    const auto t = blockTop (getHeight());
    const auto w = getWidth();

    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat().reduced (outlineInset), cornerRadius);
    juce::Path dashed;
    juce::PathStrokeType (outlineWidth).createDashedStroke (dashed, outline, dashLengths, 2);
    g.setColour (Theme::accent.withAlpha (outlineAlpha));
    g.fillPath (dashed);

    g.setColour (Theme::accent);
    g.setFont (orvelui::skinFont (0, 34.0f));
    g.drawText ("+", juce::Rectangle<int> (0, t, w, 44), juce::Justification::centred, false);

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 12.0f));
    g.drawText ("Add channel", juce::Rectangle<int> (0, t + 46, w, 18), juce::Justification::centred, true);

    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (0, 10.0f));
    g.drawFittedText ("On the next free input", juce::Rectangle<int> (8, t + 186, w - 16, 28),
                      juce::Justification::centred, 2);
}

void AddTile::resized()
{
    const auto t = blockTop (getHeight());
    const auto w = getWidth() < 25 ? 0 : getWidth() - 2 * buttonX;
    monoButton.setBounds (buttonX, t + monoY, w, buttonHeight);
    stereoButton.setBounds (buttonX, t + stereoY, w, buttonHeight);
    severalButton.setBounds (buttonX, t + severalY, w, buttonHeight);
}

} // namespace tarvik
