// The strips and the header row made anew, and the channel selection kept to the strips.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::rebuildStrips()
{
    stripArea.rebuildStrips();
    selection().keepToStrips (stripArea.getStripChannelCount());

    headerRow.setChannelCount (stripArea.getStripChannelCount());
    headerRow.rebuildMixSelector();
    resized();
    applyChannelSelection();
    stripArea.layoutStrips();
    repaint();
    // The Audio I/O page lists the same channels and mixes.
    routing().refreshAudioIOPage();
}

void MainComponent::refreshStrips()
{
    stripArea.refreshRouting();
    masterPanel.refreshChainList();
    repaint();
}

} // namespace tarvik
