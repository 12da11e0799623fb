// The header row above the strips: its buttons, the mix selectors, where they
// go, its painting and its "More" menu.
#include "mainwindow/HeaderRow.h"

#include "engine/AudioEngine.h"
#include "routing/StripColours.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
    // Builds the mix selectors from the engine's buses, measures every text in the row and lets
    // HeaderRowLayout decide what fits. The stored result then drives three things: where the
    // buttons go, where paint draws the sends line, and what the "More" menu offers. Each selector
    // carries its bus number in its "bus" property, which styling, layout, menu choices and right
    // presses all read back. The mix target itself stays with the host, so it is asked for afresh
    // each time. After a change of selectors or texts the row needs layOut before its placement is
    // right again.
    const juce::Font selectorFont() { return orvelui::skinFont (0, 13.0f); }
    const juce::Font sendsFont() { return orvelui::skinFont (0, 12.0f); }
}

HeaderRow::HeaderRow (AudioEngine& engineToUse, Host& hostToUse) : engine (engineToUse), host (hostToUse)
{
    addBusButton.setTooltip ("Add a wedge, in-ear or livestream mix");
    addAndMakeVisible (addBusButton);

    channelCountButton.setTooltip ("How many channel strips: match your interface, or 8 to 128 "
                                   "(for example 64 or 128 on a large Dante network)");
    addAndMakeVisible (channelCountButton);

    headerMoreButton.setButtonText (juce::CharPointer_UTF8 ("More  \xe2\x96\xbe"));
    headerMoreButton.setTooltip ("The mixes and buttons this row has no room for");
    headerMoreButton.onClick = [this] { showHeaderMoreMenu(); };
    // Added without being shown: layOut makes it visible once the layout gives it an area.
    addChildComponent (headerMoreButton);

    std::vector<Swatches::Entry> palette;

    for (const auto& colour : getStripPalette())
        palette.push_back ({ colour.name, colour.group, colour.argb });

    swatches.setPalette (std::move (palette));
    addAndMakeVisible (swatches);

    routingModeButton.setTooltip ("How Orvel Rack is routed: plug-ins on a desk (each channel back on its own "
                                  "output, the desk mixes), or mixing in Orvel Rack (every channel to Main)");
    routingModeButton.setColour (juce::TextButton::buttonColourId, orvelui::shown (0xff2a2213));
    routingModeButton.setColour (juce::TextButton::textColourOffId, Theme::accent);
    addAndMakeVisible (routingModeButton);

    audioIOButton.setButtonText (juce::CharPointer_UTF8 ("Audio I/O setup\xe2\x80\xa6"));
    audioIOButton.setTooltip ("Every channel's input and output in one grid, and add or remove channels");
    addAndMakeVisible (audioIOButton);
}

void HeaderRow::rebuildMixSelector()
{
    // Deletes the old buttons, so pointers to them end here, and the selector indexes in
    // headerLayout are out of date until the next layOut.
    mixSelectorButtons.clear();

    const auto addSelector = [this] (const juce::String& text, int bus, const juce::String& tooltip) {
        auto* button = mixSelectorButtons.add (new juce::TextButton (text));
        // Has to be set before styleSelector, which reads it to pick the colours and to tell
        // whether this selector is the target.
        button->getProperties().set ("bus", bus);
        styleSelector (*button);
        button->setTooltip (tooltip);
        button->onClick = [this, bus] { host.setMixTarget (bus); };

        if (bus >= 0)
            button->addMouseListener (this, false); // a right press opens the bus menu

        addAndMakeVisible (button);
    };

    // Added first, so Main is index 0 and a bus selector's index is its place in the row, not its
    // bus number. With buses 0 and 3 active and neither a group, bus 3 gets index 2.
    addSelector ("Main L/R", -1, "Faders control the main mix");

    for (const auto bus : engine.mixer().getActiveBuses())
    {
        if (engine.mixer().isGroupBus (bus))
            continue;

        const auto& name = engine.buses[bus]->name;
        addSelector (name, bus, "Faders control each channel's send to " + name + ". Right-click for bus options.");
    }

    const auto mixTarget = host.getMixTarget();

    // Without this the faders would stay on a mix that no selector shows. It comes after the new
    // buttons exist, so a host that answers with mixTargetChanged restyles and places those and
    // not the deleted ones.
    if (mixTarget >= 0 && engine.mixer().isGroupBus (mixTarget))
        host.setMixTarget (-1);

    // Groups count here too, though they get no selector: they take up a bus like any other mix.
    addBusButton.setEnabled (engine.mixer().getActiveBuses().size() < engine::numBuses);
}

void HeaderRow::styleSelector (juce::TextButton& button)
{
    const auto bus = (int) button.getProperties().getWithDefault ("bus", -1);
    const auto isBus = bus >= 0;

    // The lit state shows the host's mix target. If a click toggled it, pressing the selected mix
    // again would switch its light off while the target stayed the same.
    button.setClickingTogglesState (false);
    button.setColour (juce::TextButton::buttonColourId, Theme::control);
    button.setColour (juce::TextButton::buttonOnColourId, isBus ? orvelui::shown (0xff3a2e12) : Theme::raised);
    button.setColour (juce::TextButton::textColourOffId, Theme::textDim);
    button.setColour (juce::TextButton::textColourOnId, isBus ? Theme::accent : Theme::text);
    // Sent without notification, since this only mirrors the target and must not look like a
    // choice by the user.
    button.setToggleState (bus == host.getMixTarget(), juce::dontSendNotification);
}

void HeaderRow::mixTargetChanged()
{
    for (auto* button : mixSelectorButtons)
        styleSelector (*button);

    // The selected selector stays in the row and the sends line needs room.
    layOut();
}

// Changes the text only. The button's width comes from this text in layOut, so the row has to be
// placed again afterwards.
void HeaderRow::setChannelCount (int count)
{
    channelCountButton.setButtonText (juce::String (count) + (count == 1 ? " channel" : " channels")
                                      + juce::String (juce::CharPointer_UTF8 ("  \xe2\x96\xbe")));
}

bool HeaderRow::setRoutingModeTexts (const juce::String& text, const juce::String& shortText)
{
    if (routingModeText == text)
        return false;

    routingModeText = text;
    routingModeShortText = shortText;
    routingModeButton.setButtonText (text); // layOut picks the long or the short one
    return true;
}

juce::String HeaderRow::sendsText() const
{
    const auto mixTarget = host.getMixTarget();

    // Covers Main (-1) and a target past the engine's buses. The empty text makes layOut keep no
    // room and leaves the line undrawn.
    if (mixTarget < 0 || mixTarget >= engine.buses.size())
        return {};

    return "Faders show sends to " + engine.buses[mixTarget]->name;
}

void HeaderRow::layOut()
{
    HeaderRowLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    const auto mixTarget = host.getMixTarget();

    for (int i = 0; i < mixSelectorButtons.size(); ++i)
    {
        // Index i ties everything together: the same i picks the selector's rectangle below and
        // its entry in the "More" menu.
        in.selectorTextWidths.push_back (orvelui::textWidth (mixSelectorButtons[i]->getButtonText(), selectorFont()));

        if ((int) mixSelectorButtons[i]->getProperties().getWithDefault ("bus", -1) == mixTarget)
            in.selected = i;
    }

    // Both are measured from the stored strings, because the button itself may be showing the
    // short text from the last layout.
    in.routingTextWidth = orvelui::textWidth (routingModeText, selectorFont());
    in.routingShortTextWidth = orvelui::textWidth (routingModeShortText, selectorFont());
    in.countTextWidth = orvelui::textWidth (channelCountButton.getButtonText(), selectorFont());
    const auto sends = sendsText();
    // Four pixels to spare beside the measured text, so a 120 pixel line asks for 124. No text
    // asks for 0 and not 4, so no gap is kept for nothing.
    in.sendsTextWidth = sends.isEmpty() ? 0 : orvelui::textWidth (sends, sendsFont()) + 4;
    in.paletteSize = (int) getStripPalette().size();

    // Kept as a member because paint and the "More" menu read it long after this call.
    headerLayout = HeaderRowLayout::compute (in);
    const auto& header = headerLayout;

    // An empty rectangle is how the layout says a control has no room, so that control is hidden.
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
    repaint();
    // Comes last, when the row's controls and its sends line have their final places.
    host.headerLaidOut();
}

juce::Component* HeaderRow::addBusAnchor()
{
    // A hidden button has no useful place on screen, so the menu opens at "More" when the layout
    // left "+ Add bus" out.
    return addBusButton.isVisible() ? static_cast<juce::Component*> (&addBusButton) : &headerMoreButton;
}

void HeaderRow::showHeaderMoreMenu()
{
    // PopupMenu returns 0 when dismissed, so ids start at 1. Selectors start at 100 to stay clear
    // of the fixed items: selector index 2 becomes 102, and 102 - 100 finds it again.
    enum { addBusItem = 1, audioIOItem = 2, countItem = 3, selectorBase = 100 };

    juce::PopupMenu menu;
    const auto& header = headerLayout;
    const auto mixTarget = host.getMixTarget();

    if (! header.selectorsInMenu.empty())
    {
        menu.addSectionHeader ("Mixing for");

        for (const auto i : header.selectorsInMenu)
            if (auto* button = mixSelectorButtons[i])
                menu.addItem (selectorBase + i, button->getButtonText(), true,
                              (int) button->getProperties().getWithDefault ("bus", -1) == mixTarget);
    }

    // Takes over the button's enabled state, so the item is greyed out when all buses are in use.
    if (header.addBusInMenu)
        menu.addItem (addBusItem, addBusButton.getButtonText(), addBusButton.isEnabled());

    if (header.audioIOInMenu)
        menu.addItem (audioIOItem, audioIOButton.getButtonText());

    if (header.channelCountInMenu)
        menu.addItem (countItem, channelCountButton.getButtonText());

    // Each item does what its button does.
    juce::Component::SafePointer<HeaderRow> self (this);
    // The answer can arrive after the row is gone, so the callback holds a SafePointer and not
    // this.
    host.showMenu (std::move (menu), &headerMoreButton, [self] (int result) {
        auto* row = self.getComponent();

        if (row == nullptr || result == 0)
            return;

        if (result >= selectorBase)
        {
            // Looked up only now, and OwnedArray gives null for an index past its end, so a choice
            // does nothing if the row has fewer selectors by then.
            if (auto* button = row->mixSelectorButtons[result - selectorBase])
                row->host.setMixTarget ((int) button->getProperties().getWithDefault ("bus", -1));
        }
        else if (result == addBusItem && row->addBusButton.onClick != nullptr)
            row->addBusButton.onClick();
        else if (result == audioIOItem && row->audioIOButton.onClick != nullptr)
            row->audioIOButton.onClick();
        else if (result == countItem && row->channelCountButton.onClick != nullptr)
            row->channelCountButton.onClick();
    });
}

void HeaderRow::paint (juce::Graphics& g)
{
    const auto row = getLocalBounds().toFloat();
    g.setColour (Theme::textMuted);
    orvelui::drawTrackedText (g, "MIXING FOR", row.withWidth (90.0f), orvelui::skinFont (1, 10.0f), 0.16f,
                              juce::Justification::centredLeft);

    // In the room the row keeps for it, beside the buttons, never behind them.
    if (const auto& area = headerLayout.sendsText; ! area.isEmpty())
    {
        g.setColour (Theme::accent);
        g.setFont (sendsFont());
        // The text is made afresh, but its area was measured at the last layOut, so a renamed bus
        // needs a new layout to fit.
        g.drawText (sendsText(), area, juce::Justification::centredLeft, false);
    }
}

int HeaderRow::busMenuFor (const juce::MouseEvent& event, const juce::Component* self)
{
    const auto* source = event.eventComponent;

    // The row's own presses arrive at the same mouseDown as those of the selectors it listens to.
    // Comparing with self sorts them out, and a left press is left to the button's onClick.
    if (source == nullptr || source == self || ! event.mods.isPopupMenu())
        return -1;

    return juce::jmax (-1, (int) source->getProperties().getWithDefault ("bus", -1));
}

void HeaderRow::mouseDown (const juce::MouseEvent& event)
{
    if (const auto bus = busMenuFor (event, this); bus >= 0)
        host.showBusMenu (bus, event.eventComponent);
}

} // namespace tarvik
