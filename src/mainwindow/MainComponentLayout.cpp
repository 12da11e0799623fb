// Layout and painting of the main component.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "routing/StripColours.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/StripDrawing.h"

namespace tarvik
{
namespace
{
    const juce::Font selectorFont() { return orvelui::skinFont (0, 13.0f); }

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
    shown.learnPanel = learnPanel != nullptr;
    const auto layout = MainLayout::compute (getWidth(), getHeight(), shown);

    topBar.setBounds (layout.topBar);
    const auto sceneArea = topBar.getSceneArea().translated (topBar.getX(), topBar.getY());
    sceneBar.setBounds (sceneArea);
    sceneBar.setVisible (sceneArea.getWidth() >= 300);

    modeBand.setBounds (layout.modeBand);
    banner.setBounds (layout.banner);
    volunteerView.setBounds (layout.volunteer);
    homeScreen.setBounds (layout.home);

    if (learnPanel != nullptr)
        learnPanel->setBounds (layout.learnPanel);

    masterPanel.setBounds (layout.master);
    headerRow.setBounds (layout.headerRow);
    userKeysBar.setBounds (layout.userKeys);
    stripViewport.setBounds (layout.viewport);
    openAudioSettingsButton.setBounds (layout.openAudioSettings);

    headerArea = layout.headerRow;
    stripPanelArea = layout.stripPanel;
    legendArea = layout.legend;

    std::vector<int> selectorWidths;

    for (auto* button : mixSelectorButtons)
        selectorWidths.push_back (orvelui::textWidth (button->getButtonText(), selectorFont()));

    const auto header = HeaderRowLayout::compute (headerRow.getWidth(), headerRow.getHeight(), selectorWidths,
                                                  orvelui::textWidth (routingModeButton.getButtonText(), selectorFont()),
                                                  (int) getStripPalette().size());

    for (int i = 0; i < mixSelectorButtons.size(); ++i)
        mixSelectorButtons[i]->setBounds (header.selectors[(size_t) i]);

    addBusButton.setBounds (header.addBus);
    channelCountButton.setBounds (header.channelCount);
    audioIOButton.setBounds (header.audioIO);
    routingModeButton.setBounds (header.routingMode);
    swatches.setBounds (header.swatches);
    swatches.setVisible (header.swatchesVisible);

    layoutStrips();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::window);
    drawPanel (g, stripPanelArea.toFloat(), 16.0f, Theme::panel, false);

    paintHeaderRow (g);

    if (channelStrips.isEmpty())
        paintEmptyState (g);

    paintLegend (g);
}

void MainComponent::paintHeaderRow (juce::Graphics& g)
{
    const auto row = headerArea.toFloat();
    g.setColour (Theme::textMuted);
    orvelui::drawTrackedText (g, "MIXING FOR", row.withWidth (90.0f), orvelui::skinFont (1, 10.0f), 0.16f,
                              juce::Justification::centredLeft);

    if (mixTarget >= 0 && mixTarget < engine.buses.size())
    {
        const auto left = (float) (headerArea.getX() + addBusButton.getRight() + 16);
        g.setColour (Theme::accent);
        g.setFont (orvelui::skinFont (0, 12.0f));
        g.drawText ("Faders show sends to " + engine.buses[mixTarget]->name,
                    juce::Rectangle<float> (left, row.getY(), juce::jmax (0.0f, row.getRight() - left), row.getHeight()),
                    juce::Justification::centredRight, true);
    }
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

    for (const auto& item : legendItems())
    {
        const auto area = row.removeFromLeft (item.width);
        g.setColour (item.colour);
        g.fillEllipse ((float) area.getX(), (float) area.getCentreY() - 3.0f, 6.0f, 6.0f);
        g.setColour (Theme::textDim);
        g.drawText (juce::String (juce::CharPointer_UTF8 (item.text)), area.withTrimmedLeft (13),
                    juce::Justification::centredLeft, true);
    }

    if (MainLayout::legendHasHint (legendArea.getWidth()))
    {
        g.setColour (Theme::textMuted);
        g.drawText (juce::String (juce::CharPointer_UTF8 ("Drag plugins between strips (Alt to copy)  \xc2\xb7  Shift + \xe2\x86\x90 \xe2\x86\x92 "
                                                          "or Shift-click to select several, then colour them above")),
                    row, juce::Justification::centredRight, true);
    }
}

int MainComponent::busMenuFor (const juce::MouseEvent& event, const juce::Component* self)
{
    const auto* source = event.eventComponent;

    if (source == nullptr || source == self || ! event.mods.isPopupMenu())
        return -1;

    return juce::jmax (-1, (int) source->getProperties().getWithDefault ("bus", -1));
}

void MainComponent::mouseDown (const juce::MouseEvent& event)
{
    // The mix selector buttons of the buses report their presses here.
    if (const auto bus = busMenuFor (event, this); bus >= 0)
        showBusMenu (bus, event.eventComponent);
}

} // namespace tarvik
