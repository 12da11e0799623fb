// The strip area: the strips and what they were built from, the mix target,
// their layout in the scroller, and the painting of the empty state and the
// legend.
#include "mainwindow/StripArea.h"

#include "engine/AudioEngine.h"
#include "telemetry/Session.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

#include <map>
#include <memory>

namespace tarvik
{
namespace
{
    // The gap in pixels left beside a strip that scrollChannelIntoView brings to an edge.
    constexpr int scrollMargin = 8;

    const juce::Font sendsFont() { return orvelui::skinFont (0, 12.0f); }

    struct LegendItem
    {
        const char* text;
        // The room in pixels the whole entry takes, dot and gap included; it is set by hand, so a
        // longer text needs a larger number.
        int width;
        juce::Colour colour;
    };

    // The order is also the priority, since a narrow row loses entries from the end. The four need
    // 580 pixels; a row of 420 shows the first three (415) and drops the last. The texts are UTF-8
    // bytes and must be read as such when drawn.
    std::vector<LegendItem> legendItems()
    {
        return { { "Orvel Audio \xc2\xb7 zero latency", 180, Theme::green },
                 { "Third-party", 110, Theme::textQuiet },
                 { "Auto-bypassed", 125, Theme::warn },
                 { "Crashed / not running", 165, Theme::danger } };
    }
}

StripArea::StripArea (AudioEngine& engineToUse, MixerActions& actionsToUse, Host& hostToUse)
    : engine (engineToUse), actions (actionsToUse), host (hostToUse)
{
    // False keeps the viewport from deleting the container, which belongs to this component.
    stripViewport.setViewedComponent (&stripContainer, false);
    // Only the horizontal bar is shown, and vertical scrolling stays off without a bar too.
    stripViewport.setScrollBarsShown (false, true, false, false);
    stripViewport.setScrollBarThickness (10);
    stripViewport.setSingleStepSizes (stripScrollStep, stripScrollStep);
    addAndMakeVisible (stripViewport);

    openAudioSettingsButton.getProperties().set ("primary", true);
    // Added hidden; rebuildStrips shows it while no channel is in use.
    addChildComponent (openAudioSettingsButton);

    stripContainer.addAndMakeVisible (addTile);
}

// One character for each channel in use, "a" for a hidden one and "-" for one that shows: four
// channels with the third hidden give "--a-". The count is held to the size of the channel list so
// that the loop cannot run past it.
juce::String StripArea::computeLayoutKey() const
{
    juce::String key;
    const auto count = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());

    for (int i = 0; i < count; ++i)
        key << (engine.channels[i]->hidden.load() ? "a" : "-");

    return key;
}

// Makes the strips match the engine and stores the count, the buses and the key that layoutChanged
// compares. It gives no strip a position; layoutStrips does that and has to follow.
void StripArea::rebuildStrips()
{
    stripChannelCount = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());
    stripActiveBuses = engine.mixer().getActiveBuses();

    // A channel's record stays in its place when channels are added, moved
    // or removed (their contents move), so a strip of a channel that still
    // shows one is kept and reads its channel again, as a new strip does:
    // only the strips of channels that had none are made.
    std::map<int, std::unique_ptr<ChannelStripView>> kept;

    // Ownership passes from the array to the map, so a strip that is not taken back below is
    // deleted with its map entry.
    while (! channelStrips.isEmpty())
    {
        std::unique_ptr<ChannelStripView> strip (channelStrips.removeAndReturn (channelStrips.size() - 1));
        const auto index = strip->getChannelIndex();
        kept[index] = std::move (strip);
    }

    busStrips.clear();
    stripLayoutKey = computeLayoutKey();

    for (int i = 0; i < stripChannelCount; ++i)
    {
        if (engine.channels[i]->hidden.load())
            continue;

        // A kept strip is still a child of the container, so it is only handed back to the array,
        // which owns it again, and told to read its channel.
        if (const auto found = kept.find (i); found != kept.end())
        {
            channelStrips.add (found->second.release())->refreshRouting();
            continue;
        }

        auto* strip = channelStrips.add (new ChannelStripView (engine, i, actions));
        stripContainer.addAndMakeVisible (strip);
    }

    kept.clear(); // the strips of channels that show none any more

    // Bus strips are not kept: they were all cleared above and are made anew on each rebuild.
    for (const auto bus : stripActiveBuses)
    {
        auto* strip = busStrips.add (new BusStripView (engine, bus, actions));
        stripContainer.addAndMakeVisible (strip);
    }

    // -1 stands for no mix target, so a target whose bus is no longer active is dropped here.
    if (mixTarget >= 0 && ! stripActiveBuses.contains (mixTarget))
        mixTarget = -1;

    openAudioSettingsButton.setVisible (stripChannelCount == 0);
}

// The key catches what the count misses: hiding the second of three channels leaves the count at 3
// but turns "---" into "-a-".
bool StripArea::layoutChanged() const
{
    return juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load()) != stripChannelCount
        || engine.mixer().getActiveBuses() != stripActiveBuses
        || computeLayoutKey() != stripLayoutKey;
}

void StripArea::setMixTarget (int target)
{
    // Counts only a change to a bus; clearing the target or setting the same one again adds
    // nothing.
    if (target >= 0 && target != mixTarget)
        orvel::telemetry::Session::countFeature ("mix_target");

    // Stored before the strips are told, because the comparison for the bus strips below reads it.
    mixTarget = target;

    for (auto* strip : channelStrips)
        strip->refreshMixTarget();

    for (auto* strip : busStrips)
        strip->setMixTarget (strip->getBusIndex() == mixTarget);

    host.mixTargetChanged();
}

// Searches by channel index because hidden channels have no strip: with channel 1 hidden, the
// strip at position 1 shows channel 2. Null for a hidden or unknown channel.
ChannelStripView* StripArea::findChannelStrip (int channel) const
{
    for (auto* strip : channelStrips)
        if (strip->getChannelIndex() == channel)
            return strip;

    return nullptr;
}

juce::Array<int> StripArea::getStripChannels() const
{
    juce::Array<int> channels;

    for (auto* strip : channelStrips)
        channels.add (strip->getChannelIndex());

    return channels;
}

// Scrolls as little as possible, and not at all when the strip is in full view. With the view at 0
// and 800 wide, a strip from 790 to 900 moves it to 900 + 8 - 800 = 108.
void StripArea::scrollChannelIntoView (int channel)
{
    const auto* strip = findChannelStrip (channel);

    if (strip == nullptr)
        return;

    const auto viewX = stripViewport.getViewPositionX();
    const auto viewWidth = stripViewport.getViewWidth();
    auto x = viewX;

    if (strip->getX() < viewX)
        x = strip->getX() - scrollMargin;
    else if (strip->getRight() > viewX + viewWidth)
        x = strip->getRight() + scrollMargin - viewWidth;

    // The margin would put the view below 0 for a strip at the very left.
    x = juce::jmax (0, x);

    if (x != viewX)
        stripViewport.setViewPosition (x, stripViewport.getViewPositionY());
}

void StripArea::refreshRouting()
{
    for (auto* strip : channelStrips)
        strip->refreshRouting();

    for (auto* strip : busStrips)
        strip->refreshRouting();
}

void StripArea::pollMeters()
{
    for (auto* strip : channelStrips)
        strip->pollMeters();

    for (auto* strip : busStrips)
        strip->pollMeters();
}

void StripArea::refreshInserts()
{
    for (auto* strip : channelStrips)
        strip->refreshInserts();

    for (auto* strip : busStrips)
        strip->refreshInserts();

    // The rows follow the longest chain; a change lays every strip out again.
    const auto rows = StripLayout::insertRowsFor (stripContainer.getHeight(), longestChain());

    // insertRows is what the last layout used, so an unchanged answer skips the layout and this
    // stays cheap to call.
    if (rows != insertRows)
        layoutStrips();
}

// Goes through the strips and not the engine's lists, so the chain of a hidden channel adds no
// rows. 0 when there are no strips.
int StripArea::longestChain() const
{
    // Message-thread readers take the slot count without the chain lock, so
    // a layout never holds up an audio block.
    int longest = 0;

    for (auto* strip : channelStrips)
        longest = juce::jmax (longest, engine.channels[strip->getChannelIndex()]->chain.getNumSlots());

    for (auto* strip : busStrips)
        longest = juce::jmax (longest, engine.buses[strip->getBusIndex()]->chain.getNumSlots());

    return longest;
}

// All strips get the same number of insert rows, taken from the longest chain, so their rows line
// up.
void StripArea::layoutStrips()
{
    const auto layout = StripLayout::compute (stripViewport.getWidth(), stripViewport.getHeight(),
                                              channelStrips.size(), busStrips.size(), longestChain());
    stripContainer.setSize (layout.containerWidth, layout.containerHeight);
    insertRows = layout.insertRows;
    const auto h = layout.containerHeight;

    for (int i = 0; i < channelStrips.size(); ++i)
    {
        // Set before the bounds, so a resize they cause already works with the new row count.
        channelStrips[i]->setInsertRows (insertRows);
        channelStrips[i]->setBounds (StripLayout::channelX (i), 0, StripLayout::stripWidth, h);
    }

    addTile.setBounds (StripLayout::addTileX (channelStrips.size()), 0, StripLayout::addTileWidth, h);

    for (int i = 0; i < busStrips.size(); ++i)
    {
        busStrips[i]->setInsertRows (insertRows);
        busStrips[i]->setBounds (StripLayout::busX (channelStrips.size(), i), 0, StripLayout::stripWidth, h);
    }
}

// The layout comes in the parent's coordinates. This component covers the panel and the legend
// together, and each area is shifted by its corner: a panel at y 100 with the legend under it at y
// 600 puts the legend at 500 in here.
void StripArea::setAreas (const MainLayout& layout)
{
    const auto area = layout.stripPanel.getUnion (layout.legend);
    const auto origin = area.getPosition();
    setBounds (area);
    panelArea = layout.stripPanel - origin;
    legendArea = layout.legend - origin;
    stripViewport.setBounds (layout.viewport - origin);
    openAudioSettingsButton.setBounds (layout.openAudioSettings - origin);
}

void StripArea::repaintLegend()
{
    repaint (legendArea.getIntersection (getLocalBounds()));
}

bool StripArea::StripViewport::keyPressed (const juce::KeyPress& key)
{
    // These belong to the show controls (GO, Back, channel steps).
    if (key == juce::KeyPress::pageUpKey || key == juce::KeyPress::pageDownKey
        || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
        return false;

    return juce::Viewport::keyPressed (key);
}

void StripArea::paint (juce::Graphics& g)
{
    if (channelStrips.isEmpty())
        paintEmptyState (g);

    paintLegend (g);
}

void StripArea::paintEmptyState (juce::Graphics& g)
{
    // Both lines hang on the middle of the panel. In a panel 400 high the title takes 145 to 175
    // and the line below it 180 to 204, counted from the panel's top.
    const auto& panel = panelArea;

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

void StripArea::paintLegend (juce::Graphics& g)
{
    // Each part cuts its piece off the left of this copy, so what remains is the room for the next
    // one.
    auto row = legendArea;
    g.setFont (orvelui::skinFont (0, 12.0f));
    const auto sendsInLegend = host.sendsInLegend();

    // A header row too narrow for the sends line leaves it here, first.
    if (sendsInLegend)
    {
        const auto text = host.sendsText();
        g.setColour (Theme::accent);
        g.setFont (sendsFont());
        // Measured and drawn in the same font, so the text fits its piece; the 24 pixels are the
        // gap before the first entry.
        g.drawText (text, row.removeFromLeft (orvelui::textWidth (text, sendsFont()) + 24), juce::Justification::centredLeft,
                    false);
        g.setFont (orvelui::skinFont (0, 12.0f));
    }

    for (const auto& item : legendItems())
    {
        // Stops at the first entry that does not fit and does not try a narrower one after it, so
        // the legend keeps its order.
        if (row.getWidth() < item.width)
            break;

        const auto area = row.removeFromLeft (item.width);
        g.setColour (item.colour);
        g.fillEllipse ((float) area.getX(), (float) area.getCentreY() - 3.0f, 6.0f, 6.0f);
        g.setColour (Theme::textDim);
        g.drawText (juce::String (juce::CharPointer_UTF8 (item.text)), area.withTrimmedLeft (13),
                    juce::Justification::centredLeft, true);
    }

    // The width test takes the whole legend, as row has already shrunk; the hint is then drawn in
    // what the entries left over.
    if (! sendsInLegend && MainLayout::legendHasHint (legendArea.getWidth()))
    {
        g.setColour (Theme::textMuted);
        g.drawText (juce::String (juce::CharPointer_UTF8 ("Drag plugins between strips (Alt to copy)  \xc2\xb7  Shift + \xe2\x86\x90 \xe2\x86\x92 "
                                                          "or Shift-click to select several, then colour them above")),
                    row, juce::Justification::centredRight, true);
    }
}

} // namespace tarvik
