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

    headerArea = layout.headerRow;
    stripPanelArea = layout.stripPanel;
    legendArea = layout.legend;

    layOutHeaderRow();
    layoutStrips();
}

juce::String MainComponent::sendsText() const
{
    if (mixTarget < 0 || mixTarget >= engine.buses.size())
        return {};

    return "Faders show sends to " + engine.buses[mixTarget]->name;
}

void MainComponent::layOutHeaderRow()
{
    HeaderRowLayout::Input in;
    in.width = headerRow.getWidth();
    in.height = headerRow.getHeight();

    for (int i = 0; i < mixSelectorButtons.size(); ++i)
    {
        in.selectorTextWidths.push_back (orvelui::textWidth (mixSelectorButtons[i]->getButtonText(), selectorFont()));

        if ((int) mixSelectorButtons[i]->getProperties().getWithDefault ("bus", -1) == mixTarget)
            in.selected = i;
    }

    in.routingTextWidth = orvelui::textWidth (routingModeText, selectorFont());
    in.routingShortTextWidth = orvelui::textWidth (routingModeShortText, selectorFont());
    in.countTextWidth = orvelui::textWidth (channelCountButton.getButtonText(), selectorFont());
    const auto sends = sendsText();
    in.sendsTextWidth = sends.isEmpty() ? 0 : orvelui::textWidth (sends, sendsFont()) + 4;
    in.paletteSize = (int) getStripPalette().size();

    headerLayout = HeaderRowLayout::compute (in);
    const auto& header = headerLayout;

    const auto place = [] (juce::Component& c, juce::Rectangle<int> area) {
        c.setVisible (! area.isEmpty());
        c.setBounds (area);
    };

    for (int i = 0; i < mixSelectorButtons.size(); ++i)
        place (*mixSelectorButtons[i], header.selectors[(size_t) i]);

    place (headerMoreButton, header.more);
    place (addBusButton, header.addBus);
    place (channelCountButton, header.channelCount);
    place (audioIOButton, header.audioIO);
    routingModeButton.setButtonText (header.routingShort ? routingModeShortText : routingModeText);
    place (routingModeButton, header.routingMode);
    swatches.setBounds (header.swatches);
    swatches.setVisible (header.swatchesVisible);
    repaint (headerArea.getIntersection (getLocalBounds()));
    repaint (legendArea.getIntersection (getLocalBounds()));
}

juce::Component* MainComponent::addBusAnchor()
{
    return addBusButton.isVisible() ? static_cast<juce::Component*> (&addBusButton) : &headerMoreButton;
}

void MainComponent::showHeaderMoreMenu()
{
    enum { addBusItem = 1, audioIOItem = 2, countItem = 3, selectorBase = 100 };

    juce::PopupMenu menu;
    const auto& header = headerLayout;

    if (! header.selectorsInMenu.empty())
    {
        menu.addSectionHeader ("Mixing for");

        for (const auto i : header.selectorsInMenu)
            if (auto* button = mixSelectorButtons[i])
                menu.addItem (selectorBase + i, button->getButtonText(), true,
                              (int) button->getProperties().getWithDefault ("bus", -1) == mixTarget);
    }

    if (header.addBusInMenu)
        menu.addItem (addBusItem, addBusButton.getButtonText(), addBusButton.isEnabled());

    if (header.audioIOInMenu)
        menu.addItem (audioIOItem, audioIOButton.getButtonText());

    if (header.channelCountInMenu)
        menu.addItem (countItem, channelCountButton.getButtonText());

    juce::Component::SafePointer<MainComponent> self (this);
    showRoutingMenuAt (std::move (menu), &headerMoreButton, [self] (int result) {
        auto* main = self.getComponent();

        if (main == nullptr || result == 0)
            return;

        if (result >= selectorBase)
        {
            if (auto* button = main->mixSelectorButtons[result - selectorBase])
                main->setMixTarget ((int) button->getProperties().getWithDefault ("bus", -1));
        }
        else if (result == addBusItem)
            main->buses().showAddMixMenu (main->addBusAnchor());
        else if (result == audioIOItem && main->audioIOButton.onClick != nullptr)
            main->audioIOButton.onClick();
        else if (result == countItem)
            main->channels().showChannelCountMenu();
    });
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

    // In the room the row keeps for it, beside the buttons, never behind them.
    if (const auto& area = headerLayout.sendsText; ! area.isEmpty())
    {
        g.setColour (Theme::accent);
        g.setFont (sendsFont());
        g.drawText (sendsText(), area.translated (headerArea.getX(), headerArea.getY()), juce::Justification::centredLeft,
                    false);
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

    // A header row too narrow for the sends line leaves it here, first.
    if (headerLayout.sendsInLegend)
    {
        const auto text = sendsText();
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

    if (! headerLayout.sendsInLegend && MainLayout::legendHasHint (legendArea.getWidth()))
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
