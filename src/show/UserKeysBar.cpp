#include "show/UserKeysBar.h"

namespace tarvik
{

UserKeysBar::UserKeysBar (AudioEngine& engineToUse) : PlaceholderView ("UserKeysBar"), engine (engineToUse)
{
    juce::ignoreUnused (engine);
}

void UserKeysBar::refresh() { repaint(); }

} // namespace tarvik
