#include "views/MasterPanel.h"

namespace tarvik
{

MasterPanel::MasterPanel (AudioEngine& engineToUse, MixerActions& actionsToUse)
    : PlaceholderView ("MasterPanel"), engine (engineToUse), actions (actionsToUse)
{
    juce::ignoreUnused (engine, actions);
}

void MasterPanel::setSelection (int anchorChannel, int selectedCount)
{
    listedChannel = anchorChannel;
    selectionSize = selectedCount;
}

void MasterPanel::refreshChainList() {}

void MasterPanel::pollMeters() {}

void MasterPanel::setMeterLevels (float left, float right)
{
    meterLeft = left;
    meterRight = right;
}

} // namespace tarvik
