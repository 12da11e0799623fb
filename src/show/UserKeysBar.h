#pragma once

#include "views/PlaceholderView.h"

#include <functional>

namespace tarvik
{

class AudioEngine;

/** The bar of the eight user keys above the strips. Owned by the main
    component; the engine outlives it. Message thread only. */
class UserKeysBar final : public PlaceholderView
{
public:
    explicit UserKeysBar (AudioEngine& engine);

    /** A key's set-up was asked for (key index 0..7). */
    std::function<void (int key)> onSetUp;

    /** The keys' texts or lit states changed. */
    void refresh();

private:
    AudioEngine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserKeysBar)
};

} // namespace tarvik
