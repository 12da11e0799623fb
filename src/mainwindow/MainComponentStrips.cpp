// The strips and the header row made anew, and the channel selection kept to the strips.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::rebuildStrips()
{
    stripArea.rebuildStrips();
    repairChannelSelection();

    const auto activeBuses = engine.mixer().getActiveBuses(); // the ones the strips were built from

    for (int i = busSelection.size(); --i >= 0;)
        if (! activeBuses.contains (busSelection[i]))
            busSelection.remove (i);

    refreshBusSelection();

    headerRow.setChannelCount (stripArea.getStripChannelCount());
    headerRow.rebuildMixSelector();
    resized();
    applyChannelSelection();
    stripArea.layoutStrips();
    repaint();
    // The Audio I/O page lists the same channels and mixes.
    routing().refreshAudioIOPage();
}

void MainComponent::repairChannelSelection()
{
    const auto count = stripArea.getStripChannelCount();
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

void MainComponent::refreshStrips()
{
    stripArea.refreshRouting();
    masterPanel.refreshChainList();
    repaint();
}

} // namespace tarvik
