// Layout and painting of the main component.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/StripDrawing.h"

namespace tarvik
{
namespace
{
    const juce::Font sendsFont() { return orvelui::skinFont (0, 12.0f); }

    struct LegendItem
    {
        const char* text;
        int width;
        juce::Colour colour;
    };

    std::vector<LegendItem> legendItems()
    {
        return { { "Orvel Audio \xc2\xb7 zero latency", 180, Theme::green },
                 { "Third-party", 110, Theme::textQuiet },
                 { "Auto-bypassed", 125, Theme::warn },
                 { "Crashed / not running", 165, Theme::danger } };
    }
}

void MainComponent::resized()
{
    MainLayout::Shown shown;
    shown.modeBand = modeBand.isVisible();
    shown.banner = banner.isVisible();
    shown.learnPanel = windowSettings().getLearnPanel() != nullptr;
    const auto layout = MainLayout::compute (getWidth(), getHeight(), shown);

    topBar.setBounds (layout.topBar);
    const auto sceneArea = topBar.getSceneArea().translated (topBar.getX(), topBar.getY());
    sceneBar.setBounds (sceneArea);
    sceneBar.setVisible (sceneArea.getWidth() >= 300);

    modeBand.setBounds (layout.modeBand);
    banner.setBounds (layout.banner);
    volunteerView.setBounds (layout.volunteer);
    homeScreen.setBounds (layout.home);

    if (auto* learnPanel = windowSettings().getLearnPanel())
        learnPanel->setBounds (layout.learnPanel);

    masterPanel.setBounds (layout.master);
    headerRow.setBounds (layout.headerRow);
    userKeysBar.setBounds (layout.userKeys);
    stripViewport.setBounds (layout.viewport);
    openAudioSettingsButton.setBounds (layout.openAudioSettings);

    stripPanelArea = layout.stripPanel;
    legendArea = layout.legend;

    headerRow.layOut();
    layoutStrips();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::window);
    drawPanel (g, stripPanelArea.toFloat(), 16.0f, Theme::panel, false);

    if (channelStrips.isEmpty())
        paintEmptyState (g);

    paintLegend (g);
}

void MainComponent::paintEmptyState (juce::Graphics& g)
{
    const auto& panel = stripPanelArea;

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 20.0f));
    g.drawText ("No inputs yet",
                juce::Rectangle<int> (panel.getCentreX() - 250, panel.getY() + (panel.getHeight() - 30) / 2 - 40, 500, 30),
                juce::Justification::centred, true);

    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (0, 14.0f));
    g.drawText ("Choose your audio interface and enable its inputs to see your channels.",
                juce::Rectangle<int> (panel.getCentreX() - 300, panel.getY() + (panel.getHeight() - 24) / 2 - 8, 600, 24),
                juce::Justification::centred, true);
}

void MainComponent::paintLegend (juce::Graphics& g)
{
    auto row = legendArea;
    g.setFont (orvelui::skinFont (0, 12.0f));

    // A header row too narrow for the sends line leaves it here, first.
    if (headerRow.getHeaderLayout().sendsInLegend)
    {
        const auto text = headerRow.sendsText();
        g.setColour (Theme::accent);
        g.setFont (sendsFont());
        g.drawText (text, row.removeFromLeft (orvelui::textWidth (text, sendsFont()) + 24), juce::Justification::centredLeft,
                    false);
        g.setFont (orvelui::skinFont (0, 12.0f));
    }

    for (const auto& item : legendItems())
    {
        if (row.getWidth() < item.width)
            break;

        const auto area = row.removeFromLeft (item.width);
        g.setColour (item.colour);
        g.fillEllipse ((float) area.getX(), (float) area.getCentreY() - 3.0f, 6.0f, 6.0f);
        g.setColour (Theme::textDim);
        g.drawText (juce::String (juce::CharPointer_UTF8 (item.text)), area.withTrimmedLeft (13),
                    juce::Justification::centredLeft, true);
    }

    if (! headerRow.getHeaderLayout().sendsInLegend && MainLayout::legendHasHint (legendArea.getWidth()))
    {
        g.setColour (Theme::textMuted);
        g.drawText (juce::String (juce::CharPointer_UTF8 ("Drag plugins between strips (Alt to copy)  \xc2\xb7  Shift + \xe2\x86\x90 \xe2\x86\x92 "
                                                          "or Shift-click to select several, then colour them above")),
                    row, juce::Justification::centredRight, true);
    }
}

} // namespace tarvik
