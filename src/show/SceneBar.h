#pragma once

#include "views/PlaceholderView.h"

#include <functional>

namespace tarvik
{

class SceneManager;

/** The scene GO and Back controls in the top bar's scene area, with the
    current and next scene and the fade's progress. Owned by the main
    component; the scene manager outlives it. Message thread only. */
class SceneBar final : public PlaceholderView
{
public:
    explicit SceneBar (SceneManager& scenes);

    /** The running order was asked for. */
    std::function<void()> onOpenList;

    /** The scene texts changed (a recall, an edit, a new session). */
    void refresh();

    /** The running fade's progress 0..1, or -1 when none runs; repaints the
        progress line when it changed. */
    void updateFadeProgress (float progress);
    float getFadeProgress() const noexcept { return fadeProgress; }

private:
    SceneManager& scenes;
    float fadeProgress = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneBar)
};

} // namespace tarvik
