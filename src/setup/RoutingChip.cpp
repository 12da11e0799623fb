#include "setup/RoutingChip.h"

#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
constexpr float cornerRadius = 6.0f;
constexpr int arrowZone = 22;
constexpr int textLeft = 10;
constexpr float textSize = 13.0f;
constexpr float minimumTextScale = 0.85f;
} // namespace

Chip::Chip() : juce::Button ({})
{
}

void Chip::setState (const juce::String& newText, bool newWarning, bool newDimmed)
{
    // The table refreshes every chip several times a second; only a chip
    // whose content moved may cost a repaint.
    if (newText == text && newWarning == warning && newDimmed == dimmed)
        return;

    text = newText;
    warning = newWarning;
    dimmed = newDimmed;
    setTitle (text);
    ++stateChanges;
    repaint();
}

juce::Colour Chip::textColourFor (bool isWarning, bool isDimmed)
{
    if (isWarning)
        return Theme::warn;

    return isDimmed ? Theme::textMuted : Theme::text;
}

void Chip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto box = juce::Rectangle<float> (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f);

    g.setColour (down ? Theme::raised : (highlighted ? Theme::controlHigh : Theme::control));
    g.fillRoundedRectangle (box, cornerRadius);

    if (warning)
        g.setColour (Theme::warn.withAlpha (0.6f));
    else
        g.setColour (orvelui::shown (0xffffffff).withAlpha (highlighted ? 0.16f : 0.07f));

    g.drawRoundedRectangle (box, cornerRadius, 1.0f);

    // The arrow, centred in the rightmost zone.
    const auto zone = juce::jmin (w - 1, arrowZone);
    const auto m = (float) (w - zone) + (float) zone / 2.0f;
    const auto c = (float) (h - 1) / 2.0f + 0.5f;
    juce::Path arrow;
    arrow.addTriangle (m - 4.0f, c - 2.0f, m + 4.0f, c - 2.0f, m, c + 3.0f);
    g.setColour (Theme::textDim);
    g.fillPath (arrow);

    g.setColour (textColourFor (warning, dimmed));
    g.setFont (orvelui::skinFont (0, textSize));
    const auto textWidth = juce::jmax (0, w - zone - textLeft);
    g.drawFittedText (text, textLeft, 0, textWidth, juce::jmax (0, h - 1), juce::Justification::centredLeft, 1,
                      minimumTextScale);
}

} // namespace tarvik
