#include "views/MixerActions.h"

namespace tarvik
{

// The optional operations do nothing unless the implementation offers them.
void MixerActions::showSidechainPicker (int, int, juce::Rectangle<int>) {}
juce::StringArray MixerActions::getSidechainUsers (int) { return {}; }
void MixerActions::openSidechainUser (int, int) {}
void MixerActions::showChainOverflowMenu (int, int, juce::Component*) {}
void MixerActions::showBusInputMenu (int, juce::Component*) {}

} // namespace tarvik
