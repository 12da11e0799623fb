#include "show/SceneBar.h"

namespace tarvik
{

SceneBar::SceneBar (SceneManager& scenesToUse) : PlaceholderView ("SceneBar"), scenes (scenesToUse)
{
    juce::ignoreUnused (scenes);
}

void SceneBar::refresh() { repaint(); }

void SceneBar::updateFadeProgress (float progress)
{
    if (progress == fadeProgress)
        return;

    fadeProgress = progress;
    repaint (getLocalBounds().removeFromBottom (4));
}

} // namespace tarvik
