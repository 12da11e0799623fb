// The strips and the header row made anew, and the channel selection kept to the strips.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::rebuildStrips()
{
    views().stripArea.rebuildStrips();
    selection().keepToStrips (views().stripArea.getStripChannelCount());

    views().headerRow.setChannelCount (views().stripArea.getStripChannelCount());
    views().headerRow.rebuildMixSelector();
    resized();
    hosts->selection->showChannelSelection();
    views().stripArea.layoutStrips();
    repaint();
    // The Audio I/O page lists the same channels and mixes.
    routing().refreshAudioIOPage();
}

void MainComponent::refreshStrips()
{
    views().stripArea.refreshRouting();
    views().masterPanel.refreshChainList();
    repaint();
}

} // namespace tarvik
