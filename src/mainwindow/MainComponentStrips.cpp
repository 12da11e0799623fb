// The strips and the mix target.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "telemetry/Session.h"

namespace tarvik
{

juce::String MainComponent::computeLayoutKey() const
{
    juce::String key;
    const auto count = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());

    for (int i = 0; i < count; ++i)
        key << (engine.channels[i]->hidden.load() ? "a" : "-");

    return key;
}

void MainComponent::rebuildStrips()
{
    stripChannelCount = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());
    stripActiveBuses = engine.mixer().getActiveBuses();

    channelStrips.clear();
    busStrips.clear();
    stripLayoutKey = computeLayoutKey();

    for (int i = 0; i < stripChannelCount; ++i)
    {
        if (engine.channels[i]->hidden.load())
            continue;

        auto* strip = channelStrips.add (new ChannelStripView (engine, i, *this));
        stripContainer.addAndMakeVisible (strip);
    }

    for (const auto bus : stripActiveBuses)
    {
        auto* strip = busStrips.add (new BusStripView (engine, bus, *this));
        stripContainer.addAndMakeVisible (strip);
    }

    if (mixTarget >= 0 && ! stripActiveBuses.contains (mixTarget))
        mixTarget = -1;

    repairChannelSelection();

    for (int i = busSelection.size(); --i >= 0;)
        if (! stripActiveBuses.contains (busSelection[i]))
            busSelection.remove (i);

    refreshBusSelection();

    openAudioSettingsButton.setVisible (stripChannelCount == 0);
    headerRow.setChannelCount (stripChannelCount);
    headerRow.rebuildMixSelector();
    resized();
    applyChannelSelection();
    layoutStrips();
    repaint();
    // The Audio I/O page lists the same channels and mixes.
    routing().refreshAudioIOPage();
}

void MainComponent::repairChannelSelection()
{
    const auto count = stripChannelCount;
    const auto isShown = [this, count] (int channel) {
        return channel >= 0 && channel < count && ! engine.channels[channel]->hidden.load();
    };

    for (int i = channelSelection.size(); --i >= 0;)
        if (! isShown (channelSelection[i]))
            channelSelection.remove (i);

    if (channelSelection.isEmpty() && count > 0)
    {
        // Clamp first, then step off a hidden channel: the anchor may have
        // been past the end, and the last channel may be the hidden half of a pair.
        auto anchor = juce::jlimit (0, count - 1, selectionAnchor);

        if (anchor > 0 && engine.channels[anchor]->hidden.load())
            --anchor;

        channelSelection.add (anchor);
    }

    if (! channelSelection.contains (selectionAnchor))
        selectionAnchor = channelSelection.isEmpty() ? 0 : channelSelection.getFirst();
}

void MainComponent::setMixTarget (int target)
{
    if (target >= 0 && target != mixTarget)
        orvel::telemetry::Session::countFeature ("mix_target");

    mixTarget = target;

    for (auto* strip : channelStrips)
        strip->refreshMixTarget();

    for (auto* strip : busStrips)
        strip->setMixTarget (strip->getBusIndex() == mixTarget);

    headerRow.mixTargetChanged();
}

ChannelStripView* MainComponent::findChannelStrip (int channel) const
{
    for (auto* strip : channelStrips)
        if (strip->getChannelIndex() == channel)
            return strip;

    return nullptr;
}

void MainComponent::refreshStrips()
{
    for (auto* strip : channelStrips)
        strip->refreshRouting();

    for (auto* strip : busStrips)
        strip->refreshRouting();

    masterPanel.refreshChainList();
    repaint();
}

int MainComponent::longestChain() const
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

void MainComponent::layoutStrips()
{
    const auto layout = StripLayout::compute (stripViewport.getWidth(), stripViewport.getHeight(),
                                              channelStrips.size(), busStrips.size(), longestChain());
    stripContainer.setSize (layout.containerWidth, layout.containerHeight);
    insertRows = layout.insertRows;
    const auto h = layout.containerHeight;

    for (int i = 0; i < channelStrips.size(); ++i)
    {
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

} // namespace tarvik
