#include "views/MasterPanel.h"

#include "engine/AudioEngine.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/LevelLaws.h"
#include "views/StripDrawing.h"

namespace tarvik
{
namespace
{
    constexpr int inset = MasterPanelLayout::inset;
    constexpr int rowHeight = 21;
    const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

    using ChainCard = MasterPanelLayout::ChainCard;

    void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float size, float tracking)
    {
        g.setColour (Theme::textMuted);
        orvelui::drawTrackedText (g, text, area.toFloat(), orvelui::skinFont (1, size), tracking, juce::Justification::centredLeft);
    }
}

MasterPanel::MasterPanel (AudioEngine& engineToUse, MixerActions& actions) : engine (engineToUse)
{
    setBufferedToImage (true);

    setupFaderRange (fader);
    fader.setValue (engine.main.faderDb.load(), juce::dontSendNotification);
    fader.setTooltip ("Main L/R level. Double-click for 0 dB.");
    fader.getProperties().set ("helpTitle", "Main L/R");
    fader.onValueChange = [this] {
        engine.main.faderDb.store ((float) fader.getValue());
        levelLabel.setText (dbText (engine.main.faderDb.load()), juce::dontSendNotification);
    };
    addAndMakeVisible (fader);

    meterLeft.setBackground (Theme::panel);
    meterRight.setBackground (Theme::panel);
    addAndMakeVisible (meterLeft);
    addAndMakeVisible (meterRight);

    styleValueLabel (levelLabel, 13.0f);
    levelLabel.setText (dbText (engine.main.faderDb.load()), juce::dontSendNotification);
    levelLabel.setTooltip ("Click to type the main level in dB");
    levelLabel.onCommit = [this] (const juce::String& text) {
        float dB = 0.0f;

        if (parseDbText (text, dB))
            fader.setValue (juce::jlimit (-60.0f, 10.0f, dB), juce::sendNotificationSync);

        levelLabel.setText (dbText (engine.main.faderDb.load()), juce::dontSendNotification);
        return true;
    };
    addAndMakeVisible (levelLabel);

    outButton.setTooltip ("Choose which outputs Main L/R plays from");
    outButton.onClick = [this] { if (onMainOutput) onMainOutput(); };
    addAndMakeVisible (outButton);

    inButton.setTooltip ("What Main L/R hears: the channels sent to it (mixing here), a pair of interface inputs "
                         "(the desk's main mix, to process and send back) or nothing");
    inButton.onClick = [this] { if (onMainInput) onMainInput(); };
    addAndMakeVisible (inButton);

    styleToggle (fxButton, orvelui::shown (0xff1f5c59), Theme::green);
    fxButton.setTooltip ("Turn all master effects on or off");
    fxButton.onClick = [this] {
        engine.main.chain.fxOff.store (! fxButton.getToggleState());
        refreshChainList();
    };
    addAndMakeVisible (fxButton);

    for (int i = 0; i < MasterPanelLayout::numSlots; ++i)
        addAndMakeVisible (insertSlots.add (new InsertSlotView (engine::mainTarget, i, &actions)));

    audioButton.setTooltip ("Audio settings: the interface, its sample rate and buffer");
    audioButton.onClick = [this] { if (onAudioSettings) onAudioSettings(); };
    addAndMakeVisible (audioButton);
    pluginsButton.onClick = [this] { if (onPluginManager) onPluginManager(); };
    addAndMakeVisible (pluginsButton);
    routingButton.setTooltip ("Routing in one place: every channel's input and where it goes, and what each interface output carries");
    routingButton.onClick = [this] { if (onRouting) onRouting(); };
    addAndMakeVisible (routingButton);

    // Right-clicks in the cards open their menus at the click point; loaded
    // master slots and the footer keep their own.
    rightClickCatcher.passThrough = [this] (juce::Point<int> point) {
        for (auto* slot : insertSlots)
            if (slot->isVisible() && slot->getState() == InsertSlotView::loaded && slot->getBounds().contains (point))
                return true;

        return ! layout.mainArea.contains (point) && ! layout.chainArea.contains (point);
    };
    rightClickCatcher.onRightClick = [this] (const juce::MouseEvent& e) {
        const auto point = e.getEventRelativeTo (this).getPosition();
        menuAnchor.setBounds (point.x, point.y, 1, 1);

        if (layout.mainArea.contains (point))
        {
            if (onMainMenu)
                onMainMenu (&menuAnchor);
        }
        else if (onChainMenu)
        {
            onChainMenu (&menuAnchor);
        }
    };
    addAndMakeVisible (rightClickCatcher);
    addChildComponent (menuAnchor);

    refreshChainList();
}

MasterPanel::~MasterPanel() = default;

//==============================================================================
void MasterPanel::setSelection (int anchorChannel, int selectedCount)
{
    selectedChannel = anchorChannel;
    linkedCount = selectedCount;
    refreshChainList();
}

void MasterPanel::pollMeters()
{
    shownPeakLeft = engine.main.peakLeft.exchange (0.0f);
    shownPeakRight = engine.main.peakRight.exchange (0.0f);
    meterLeft.setLevel (shownPeakLeft);
    meterRight.setLevel (shownPeakRight);
}

void MasterPanel::refreshChainList()
{
    const auto rate = juce::jmax (1.0, engine.sampleRate.load());
    const auto* channel = juce::isPositiveAndBelow (selectedChannel, engine.channels.size()) ? engine.channels[selectedChannel] : nullptr;

    chainRows.clear();
    routingLine = {};
    auto latency = 0;

    if (channel != nullptr)
    {
        chainRows = chainlist::rowsFor (*channel, rate);
        latency = chainLatencySamples (*channel);
        routingLine = chainlist::routingLine (engine, *channel);
    }

    latencyText = chainlist::latencyText (latency, rate);
    latencyWarn = chainlist::latencyWarns (latency, rate);

    const ChainCard card (layout.chainArea, routingLine.isNotEmpty());
    rowsShown = chainlist::rowsShown ((int) chainRows.size(), card.rows.getHeight());
    rowsLeftOut = (int) chainRows.size() - rowsShown;

    refreshMainCard();
    repaint (layout.chainArea);
}

void MasterPanel::refreshMainCard()
{
    auto& main = engine.main;
    const auto outLeft = main.outLeft.load();
    const auto input = main.input.load();

    outButton.setButtonText (outLeft < 0 ? juce::String ("None") : outputLabel (engine, outLeft, main.outRight.load(), main.stereo.load()));

    if (input == -1)
        inButton.setButtonText ("None");
    else if (input == -2)
        inButton.setButtonText ("Channels");
    else
        inButton.setButtonText ("In " + juce::String (engine.deviceLabels().getPhysicalInputNumber (input)) + "-"
                                + juce::String (engine.deviceLabels().getPhysicalInputNumber (input + 1)));

    const auto off = input == -1 || outLeft < 0;

    if (off != mainOff)
    {
        mainOff = off;
        resized();
        repaint();
    }

    fader.setAlpha (mainOff ? 0.3f : 1.0f);
    meterLeft.setAlpha (mainOff ? 0.3f : 1.0f);
    meterRight.setAlpha (mainOff ? 0.3f : 1.0f);
    levelLabel.setAlpha (mainOff ? 0.4f : 1.0f);

    const auto on = ! main.chain.fxOff.load();
    fxButton.setToggleState (on, juce::dontSendNotification);
    fxButton.setButtonText (on ? "ON" : "OFF");

    const auto rate = juce::jmax (1.0, engine.sampleRate.load());

    for (auto* slot : insertSlots)
        slot->refresh (main.chain, rate);

    // A level set elsewhere (a scene, the remote) moves the fader.
    if (std::abs (fader.getValue() - main.faderDb.load()) > 0.01)
    {
        fader.setValue (main.faderDb.load(), juce::dontSendNotification);
        levelLabel.setText (dbText (main.faderDb.load()), juce::dontSendNotification);
    }
}

//==============================================================================
void MasterPanel::resized()
{
    layout = MasterPanelLayout::compute (getWidth(), getHeight(), mainOff);

    rightClickCatcher.setBounds (getLocalBounds());
    routingButton.setBounds (layout.routingButton);
    audioButton.setBounds (layout.audioButton);
    pluginsButton.setBounds (layout.pluginsButton);
    inButton.setBounds (layout.inButton);
    outButton.setBounds (layout.outButton);
    fxButton.setBounds (layout.fxButton);

    for (int i = 0; i < insertSlots.size(); ++i)
        insertSlots[i]->setBounds (layout.slots[i]);

    levelLabel.setBounds (layout.levelLabel);
    meterLeft.setBounds (layout.meterLeft);
    meterRight.setBounds (layout.meterRight);
    fader.setBounds (layout.fader);

    const ChainCard card (layout.chainArea, routingLine.isNotEmpty());
    rowsShown = chainlist::rowsShown ((int) chainRows.size(), card.rows.getHeight());
    rowsLeftOut = (int) chainRows.size() - rowsShown;
}

void MasterPanel::paint (juce::Graphics& g)
{
    paintChainCard (g);
    paintMainCard (g);
}

void MasterPanel::paintChainCard (juce::Graphics& g)
{
    drawPanel (g, layout.chainArea.toFloat(), 16.0f, Theme::panel, false);

    const auto* channel = juce::isPositiveAndBelow (selectedChannel, engine.channels.size()) ? engine.channels[selectedChannel] : nullptr;
    const ChainCard card (layout.chainArea, routingLine.isNotEmpty());
    const auto ix = card.caption.getX(), iw = card.caption.getWidth();

    if (channel != nullptr)
    {
        g.setColour (juce::Colour (channel->colour));
        g.fillRoundedRectangle ((float) ix, card.caption.getY() + 3.0f, 10.0f, 10.0f, 3.0f);
    }

    auto text = "SELECTED" + dot + "IN " + juce::String (selectedChannel + 1).paddedLeft ('0', 2);

    if (linkedCount > 1)
        text << dot << linkedCount << " LINKED";

    caption (g, text, card.caption.withTrimmedLeft (18), 10.0f, 0.14f);

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 22.0f));
    g.drawFittedText (channel != nullptr ? channel->name : juce::String(), card.name, juce::Justification::centredLeft, 1);

    if (routingLine.isNotEmpty())
    {
        g.setColour (channel != nullptr && chainlist::routesAroundMain (*channel) ? Theme::greenLight : Theme::textDim);
        g.setFont (orvelui::skinFont (0, 11.5f));
        g.drawFittedText (routingLine, card.routing, juce::Justification::centredLeft, 1, 0.85f);
    }

    g.setFont (orvelui::skinFont (0, 12.0f));
    g.setColour (Theme::textMuted);
    g.drawText ("Chain latency", card.footer, juce::Justification::centredLeft, true);
    g.setFont (orvelui::skinFont (1, 12.0f));
    g.setColour (latencyWarn ? Theme::warn : Theme::greenLight);
    g.drawText (latencyText, card.footer, juce::Justification::centredRight, true);

    if (chainRows.empty())
    {
        g.setColour (Theme::textMuted);
        g.setFont (orvelui::skinFont (0, 13.0f));
        g.drawFittedText ("No plugins. Click \"+ Insert\" or drag one here from another strip.",
                          card.rows.withHeight (36), juce::Justification::topLeft, 2);
        return;
    }

    auto y = card.rows.getY();

    for (int i = 0; i < rowsShown; ++i, y += rowHeight)
    {
        const auto& row = chainRows[(size_t) i];
        const juce::Rectangle<int> area (ix, y, iw, rowHeight);
        g.setColour (juce::Colour (row.colour));
        g.fillEllipse ((float) ix, area.getCentreY() - 3.0f, 6.0f, 6.0f);
        g.setColour (Theme::textSoft);
        g.setFont (orvelui::skinFont (0, 13.0f));
        g.drawText (row.name, juce::Rectangle<int> (ix + 14, y, iw - 124, rowHeight), juce::Justification::centredLeft, false);
        g.setColour (Theme::textMuted);
        g.setFont (orvelui::skinFont (1, 11.0f));
        g.drawText (row.detail, area.withTrimmedLeft (juce::jmax (0, iw - 108)), juce::Justification::centredRight, true);
    }

    if (rowsLeftOut > 0 && card.rows.getBottom() - y > 19)
    {
        g.setColour (Theme::textMuted);
        g.setFont (orvelui::skinFont (0, 12.5f));
        g.drawText ("+" + juce::String (rowsLeftOut) + " more", juce::Rectangle<int> (ix + 14, y, iw - 14, rowHeight),
                    juce::Justification::centredLeft, true);
    }
}

void MasterPanel::paintMainCard (juce::Graphics& g)
{
    const auto& main = layout.mainArea;
    drawPanel (g, main.toFloat(), 16.0f, Theme::panel, false);

    const juce::Rectangle<int> title (main.getX() + 18, main.getY() + 18, main.getWidth() - 36, 24);
    caption (g, "MAIN L/R", title, 10.0f, 0.14f);

    const auto pillText = mainOff ? juce::String ("Off") : juce::String ("On");
    const auto pillFont = orvelui::skinFont (2, 10.5f);
    const auto pillWidth = orvelui::textWidth (pillText, pillFont) + 16;
    const juce::Rectangle<int> pill (title.getRight() - pillWidth, title.getCentreY() - 9, pillWidth, 18);
    g.setColour (mainOff ? Theme::controlHigh : orvelui::shown (0xff1d3a2f));
    g.fillRoundedRectangle (pill.toFloat(), 4.0f);
    g.setColour (mainOff ? Theme::textDim : Theme::greenLight);
    g.setFont (pillFont);
    g.drawText (pillText, pill, juce::Justification::centred, true);

    const auto& io = layout.ioCaptionArea;
    const auto inputWidth = juce::jlimit (0, io.getWidth(), (io.getWidth() - 8) / 2);
    caption (g, "INPUT", io.withWidth (inputWidth), 9.0f, 0.12f);
    caption (g, "OUTPUT", io.withTrimmedLeft (juce::jmin (io.getWidth(), inputWidth + 8)), 9.0f, 0.12f);

    if (mainOff && ! layout.messageArea.isEmpty())
    {
        g.setColour (Theme::textDim);
        g.setFont (orvelui::skinFont (0, 11.5f));
        g.drawFittedText (engine.main.input.load() == -1
                              ? "Main is off. To process the desk's main mix, pick the inputs it comes in on and the outputs it goes back on."
                              : "Main has no output. Pick where it goes out.",
                          layout.messageArea, juce::Justification::centredLeft, 2, 0.9f);
    }

    caption (g, "MASTER EFFECTS", layout.fxCaptionArea, 9.0f, 0.12f);

    g.setColour (Theme::textMuted);
    g.setFont (orvelui::skinFont (1, 9.0f));

    for (const auto& [meter, letter] : { std::pair<const juce::Rectangle<int>*, const char*> { &layout.meterLeft, "L" }, { &layout.meterRight, "R" } })
        g.drawText (letter, juce::Rectangle<int> (meter->getX(), meter->getBottom() + 2, meter->getWidth(), 12), juce::Justification::centred, true);

    g.setColour (Theme::well);
    g.fillRoundedRectangle (layout.levelLabel.toFloat(), 6.0f);
}

} // namespace tarvik
