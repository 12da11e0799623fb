#include "show/SceneBar.h"

#include "engine/scenes/SceneManager.h"
#include "show/SceneColours.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
namespace colours = scenecolours;

constexpr int bandInset = 14;
constexpr int goWidth = 86;
constexpr int backWidth = 40;
constexpr int nextLabelWidth = 36;

juce::Font nameFont() { return orvelui::skinFont (0, 12.0f); }

bool hasNext (const SceneManager& scenes)
{
    return scenes.getNumScenes() > 0 && scenes.getCurrentIndex() + 1 < scenes.getNumScenes();
}
} // namespace

float sceneFadeProgress (const SceneManager& scenes)
{
    if (! scenes.isFading())
        return -1.0f;

    return scenes.getFadeProgress();
}

SceneBar::SceneBar (SceneManager& scenesToUse) : scenes (scenesToUse)
{
    backButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x80")));
    backButton.setTooltip ("Back to the previous scene (Page Up)");
    backButton.onClick = [this] {
        if (scenes.getCurrentIndex() > 0)
            scenes.back();
    };

    goButton.setTooltip ("Recall the next scene (Space or Page Down, or your MIDI pedal)");
    goButton.getProperties().set ("primary", true);
    goButton.onClick = [this] {
        if (hasNext (scenes))
            scenes.go();
    };

    addAndMakeVisible (backButton);
    addAndMakeVisible (goButton);
    refresh();
}

void SceneBar::askRepaint (juce::Rectangle<int> area)
{
    ++repaintRequests;
    lastRepaintArea = area;
    repaint (area);
}

void SceneBar::refresh()
{
    backButton.setEnabled (scenes.getCurrentIndex() > 0);
    goButton.setEnabled (hasNext (scenes));
    askRepaint (getLocalBounds());
}

void SceneBar::updateFadeProgress()
{
    const auto progress = sceneFadeProgress (scenes);

    if (progress == fadeProgress)
        return;

    fadeProgress = progress;
    askRepaint (textArea.withTop (textArea.getBottom() - juce::jmin (4, textArea.getHeight())));
}

//==============================================================================
juce::String SceneBar::getHeaderText() const
{
    const auto count = scenes.getNumScenes();
    const auto current = scenes.getCurrentIndex();

    if (count == 0)
        return "SCENES";

    if (current < 0)
        return juce::String (count) + (count == 1 ? " SCENE" : " SCENES");

    return "SCENE " + juce::String (current + 1) + " OF " + juce::String (count);
}

juce::String SceneBar::getMainText() const
{
    if (auto* scene = scenes.getScene (scenes.getCurrentIndex()))
        return scene->name;

    return scenes.getNumScenes() > 0 ? "Press GO to start" : "Click to add scenes";
}

int SceneBar::getNextWidth() const
{
    if (! hasNext (scenes))
        return 0;

    const auto w = juce::jmax (0, textArea.getWidth() - 24);
    const auto& name = scenes.getScene (scenes.getCurrentIndex() + 1)->name;
    return juce::jmin (orvelui::textWidth (name, nameFont()) + 44, w / 2, w);
}

//==============================================================================
void SceneBar::resized()
{
    auto band = juce::Rectangle<int> (0, bandInset, getWidth(), juce::jmax (0, getHeight() - 2 * bandInset));
    goButton.setBounds (band.removeFromRight (juce::jmin (goWidth, band.getWidth())));
    band.removeFromRight (juce::jmin (6, band.getWidth()));
    backButton.setBounds (band.removeFromRight (juce::jmin (backWidth, band.getWidth())));
    band.removeFromRight (juce::jmin (10, band.getWidth()));
    textArea = band;
}

void SceneBar::paint (juce::Graphics& g)
{
    const auto area = textArea.toFloat();
    g.setColour (orvelui::shown (colours::panel));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (orvelui::shown (colours::outline));
    g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);

    const auto x = textArea.getX(), y = textArea.getY(), width = textArea.getWidth(), height = textArea.getHeight();
    const auto headerHeight = juce::jmin (height - 10, 14);

    g.setColour (orvelui::shown (colours::dimText));
    orvelui::drawTrackedText (g, getHeaderText(), juce::Rectangle<int> (x + 12, y + 5, width - 24, headerHeight).toFloat(),
                              orvelui::skinFont (1, 9.5f), 0.14f, juce::Justification::centredLeft);

    auto line = juce::Rectangle<int> (x + 12, y + 19, juce::jmax (0, width - 24), juce::jmax (0, (height - 10) - headerHeight));

    if (const auto nextWidth = getNextWidth(); nextWidth > 0)
    {
        auto next = line.removeFromRight (nextWidth);
        g.setColour (orvelui::shown (colours::dimText));
        orvelui::drawTrackedText (g, "NEXT", next.removeFromLeft (juce::jmin (nextLabelWidth, next.getWidth())).toFloat(),
                                  orvelui::skinFont (1, 9.5f), 0.14f, juce::Justification::centredLeft);
        g.setColour (orvelui::shown (colours::midText));
        g.setFont (nameFont());
        g.drawFittedText (scenes.getScene (scenes.getCurrentIndex() + 1)->name, next, juce::Justification::centredLeft, 1, 1.0f);
    }

    const auto current = scenes.getScene (scenes.getCurrentIndex()) != nullptr;
    g.setColour (orvelui::shown (current ? colours::brightText : colours::midText));
    g.setFont (orvelui::skinFont (current ? 2 : 0, 15.0f));
    g.drawFittedText (getMainText(), line, juce::Justification::centredLeft, 1, 1.0f);

    if (fadeProgress >= 0.0f)
    {
        const auto h3 = (float) juce::jmin (height, 3);
        const auto track = juce::Rectangle<float> ((float) x + 8.0f, (float) (y + height) - h3 - 2.0f,
                                                   (float) juce::jmax (width - 16, 0), h3);
        g.setColour (orvelui::shown (colours::accent).withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (track, 1.5f);
        g.setColour (orvelui::shown (colours::accent));
        g.fillRoundedRectangle (track.withWidth (juce::jmax (0.0f, (float) (width - 16) * fadeProgress)), 1.5f);
    }
}

void SceneBar::mouseUp (const juce::MouseEvent& e)
{
    if (textArea.contains (e.getEventRelativeTo (this).getPosition()) && onOpenList != nullptr)
        onOpenList();
}

} // namespace tarvik
