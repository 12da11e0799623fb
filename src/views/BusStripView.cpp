#include "views/BusStripView.h"

#include "engine/AudioEngine.h"
#include "engine/chains/TargetId.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/LevelLaws.h"
#include "views/StripDrawing.h"

namespace tarvik
{
namespace
{
    const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92 ");
}

BusStripView::BusStripView (AudioEngine& engineToUse, int index, MixerActions& actionsToUse)
    : engine (engineToUse), bus (*engineToUse.buses[index]), busIndex (index), actions (actionsToUse)
{
    setOpaque (true);
    setBufferedToImage (true);

    setupFaderRange (fader);
    fader.setTooltip ("Bus level. Double-click for 0 dB. Moves every selected bus together.");
    fader.getProperties().set ("helpTitle", "Bus level");
    fader.onValueChange = [this] { faderMoved(); };
    addAndMakeVisible (fader);

    styleValueLabel (levelLabel, 12.0f);
    levelLabel.onCommit = [this] (const juce::String& text) {
        float dB = 0.0f;

        if (parseDbText (text, dB))
            fader.setValue (juce::jlimit (-60.0f, 10.0f, dB), juce::sendNotificationSync);

        levelLabel.setText (dbText (bus.faderDb.load()), juce::dontSendNotification);
        return true;
    };
    addAndMakeVisible (levelLabel);

    meterLeft.setBackground (Theme::panelHigh);
    meterRight.setBackground (Theme::panelHigh);
    addAndMakeVisible (meterLeft);
    addAndMakeVisible (meterRight);

    styleToggle (fxButton, orvelui::shown (0xff1f5c59), Theme::green);
    fxButton.onClick = [this] {
        bus.chain.fxOff.store (! fxButton.getToggleState());
        refreshInserts();
        actions.busToggled (busIndex, MixerActions::busPluginsOff);
    };
    addAndMakeVisible (fxButton);

    styleToggle (muteButton, Theme::danger, juce::Colour (0xffffffff));
    muteButton.onClick = [this] {
        bus.mute.store (muteButton.getToggleState());
        actions.busToggled (busIndex, MixerActions::busMute);
    };
    addAndMakeVisible (muteButton);

    outButton.setTooltip ("Which interface output(s) this bus goes out of");
    outButton.getProperties().set ("compact", true);
    outButton.onClick = [this] { actions.showBusOutputMenu (busIndex, &outButton); };
    addAndMakeVisible (outButton);

    inButton.setTooltip ("What this bus hears: the channels sent to it, nothing, or interface inputs no channel uses");
    inButton.getProperties().set ("compact", true);
    inButton.onClick = [this] { actions.showBusInputMenu (busIndex, &inButton); };
    addAndMakeVisible (inButton);

    for (int i = 0; i < BusStripLayout::numSlots; ++i)
        addAndMakeVisible (insertSlots.add (new InsertSlotView (engine::busTargetBase + busIndex, i, &actions)));

    rightClickCatcher.passThrough = [this] (juce::Point<int> point) {
        for (auto* slot : insertSlots)
            if (slot->isVisible() && slot->getState() == InsertSlotView::loaded && slot->getBounds().contains (point))
                return true;

        return false;
    };
    rightClickCatcher.onRightClick = [this] (const juce::MouseEvent&) { openBusMenu(); };
    addAndMakeVisible (rightClickCatcher);

    refreshRouting();
}

BusStripView::~BusStripView() = default;

//==============================================================================
void BusStripView::faderMoved()
{
    const auto newDb = (float) fader.getValue();
    const auto delta = newDb - lastFaderDb;
    lastFaderDb = newDb;
    bus.faderDb.store (newDb);
    levelLabel.setText (dbText (newDb), juce::dontSendNotification);
    actions.busFaderMoved (busIndex, delta);
}

void BusStripView::openBusMenu()
{
    if (! actions.isBusSelected (busIndex))
        actions.selectBus (busIndex, 0);

    actions.showBusMenu (busIndex, this);
}

void BusStripView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (layout.header.contains (e.getPosition()))
            openBusMenu();

        return;
    }

    actions.selectBus (busIndex, e.mods.getRawFlags());
}

//==============================================================================
void BusStripView::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void BusStripView::setMixTarget (bool isTarget)
{
    if (mixTarget == isTarget)
        return;

    mixTarget = isTarget;
    const auto background = mixTarget ? Theme::control : Theme::panelHigh;
    meterLeft.setBackground (background);
    meterRight.setBackground (background);
    repaint();
}

void BusStripView::setInsertRows (int rows)
{
    if (rows != insertRows)
    {
        insertRows = rows;
        resized();
    }
}

int BusStripView::getNumInserts() const
{
    return bus.chain.getNumSlots();
}

//==============================================================================
void BusStripView::refreshFader()
{
    lastFaderDb = bus.faderDb.load();
    fader.setValue (lastFaderDb, juce::dontSendNotification);
    levelLabel.setText (dbText (lastFaderDb), juce::dontSendNotification);
}

void BusStripView::refreshRouting()
{
    refreshFader();
    muteButton.setToggleState (bus.mute.load(), juce::dontSendNotification);
    refreshOutput();
    refreshInput();
    refreshInserts();
    repaint();
}

void BusStripView::refreshOutput()
{
    const auto left = bus.outLeft.load();
    const auto group = bus.group.load();
    const auto out = outputLabel (engine, left, bus.outRight.load(), bus.stereo.load());

    if (group)
        outButton.setButtonText (arrow + (left < 0 ? juce::String ("Main") : "Main + " + out));
    else
        outButton.setButtonText (left < 0 ? juce::String ("No out") : arrow + out);

    outButton.setColour (juce::TextButton::textColourOffId, left >= 0 || group ? Theme::text : Theme::warn);
}

void BusStripView::refreshInput()
{
    const auto input = bus.input.load();

    if (input == -2)
    {
        inButton.setButtonText ("Sends");
        inButton.setColour (juce::TextButton::textColourOffId, Theme::text);
    }
    else if (input < 0)
    {
        inButton.setButtonText ("No in");
        inButton.setColour (juce::TextButton::textColourOffId, Theme::warn);
    }
    else
    {
        auto text = "In " + juce::String (engine.deviceLabels().getPhysicalInputNumber (input));

        if (bus.stereo.load())
            text << "-" << engine.deviceLabels().getPhysicalInputNumber (input + 1);

        inButton.setButtonText (text);
        inButton.setColour (juce::TextButton::textColourOffId, Theme::accentLight);
    }
}

void BusStripView::refreshInserts()
{
    const auto on = ! bus.chain.fxOff.load();
    fxButton.setToggleState (on, juce::dontSendNotification);
    fxButton.setButtonText (on ? "ON" : "OFF");

    const auto rate = engine.sampleRate.load();

    std::optional<juce::StringArray> sidechainUsers; // asked once for all the rows

    for (auto* slot : insertSlots)
        slot->refresh (bus.chain, rate, sidechainUsers);

    const auto count = getNumInserts();

    if (count != lastInsertCount)
    {
        lastInsertCount = count;
        repaint();
    }
}

void BusStripView::pollMeters()
{
    shownPeakLeft = bus.peakLeft.exchange (0.0f);
    shownPeakRight = bus.peakRight.exchange (0.0f);
    meterLeft.setLevel (shownPeakLeft);
    meterRight.setLevel (shownPeakRight);
}

//==============================================================================
juce::String BusStripView::getTypeCaption() const
{
    if (bus.group.load())
        return "GROUP";

    return juce::String (bus.stereo.load() ? "ST " : "MONO ") + (bus.preFader.load() ? "PRE" : "POST");
}

void BusStripView::resized()
{
    layout = BusStripLayout::compute (getWidth(), getHeight(), insertRows);

    rightClickCatcher.setBounds (getLocalBounds());
    fxButton.setBounds (layout.fxButton);

    for (int i = 0; i < insertSlots.size(); ++i)
    {
        auto* slot = insertSlots[i];
        slot->shownSlots = layout.visibleSlots;
        slot->setVisible (i < layout.visibleSlots);

        if (i < layout.visibleSlots)
            slot->setBounds (layout.slots[i]);
    }

    inButton.setBounds (layout.inButton);
    outButton.setBounds (layout.outButton);
    muteButton.setBounds (layout.muteButton);
    levelLabel.setBounds (layout.levelWell);
    meterLeft.setBounds (layout.meterLeft);
    meterRight.setBounds (layout.meterRight);
    fader.setBounds (layout.fader);
    repaint();
}

void BusStripView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    drawStripCard (g, bounds, mixTarget || selected);

    if (selected)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 230));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 11.0f, 2.0f);
    }

    const auto header = layout.header.toFloat();
    g.setColour (Theme::well);
    g.fillRoundedRectangle (header, 7.0f);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) (mixTarget ? 204 : 89)));
    g.drawRoundedRectangle ({ header.getX() + 0.5f, header.getY() + 0.5f, juce::jmax (0.0f, header.getWidth() - 1.0f),
                              juce::jmax (0.0f, header.getHeight() - 1.0f) },
                            7.0f, 1.0f);

    const auto& h = layout.header;
    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 12.0f));
    g.drawFittedText (bus.name, { h.getX() + 7, h.getY() + 9, h.getWidth() - 14, 16 }, juce::Justification::centredLeft, 1, 0.8f);

    g.setColour (Theme::textMuted);
    g.setFont (orvelui::skinFont (1, 10.0f));
    g.drawText (getTypeCaption(), juce::Rectangle<int> (h.getX() + 7, h.getY() + 27, h.getWidth() - 14, 12),
                juce::Justification::centredLeft, true);

    g.setColour (Theme::textMuted);
    orvelui::drawTrackedText (g, "PLUGINS", layout.pluginsCaption.toFloat(), orvelui::skinFont (1, 9.0f), 0.12f,
                              juce::Justification::centredLeft);

    drawWell (g, layout.levelWell);
}

} // namespace tarvik
