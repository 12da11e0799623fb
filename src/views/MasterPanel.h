#pragma once

#include "views/MixerActions.h"
#include "views/PlaceholderView.h"

#include <functional>

namespace tarvik
{

class AudioEngine;

/** The Main L/R column at the right of the window: Main's meters, fader and
    routing buttons and the plug-in chain of the selected channel. Calls the
    main window only through its callbacks and MixerActions. Owned by the main
    component, which outlives nothing it points at; message thread only. */
class MasterPanel final : public PlaceholderView
{
public:
    MasterPanel (AudioEngine& engine, MixerActions& actions);

    std::function<void()> onAudioSettings, onPluginManager, onRouting, onMainOutput, onMainInput;
    std::function<void (juce::Component* anchor)> onMainMenu, onChainMenu;

    /** The channel whose chain is listed and how many channels are selected. */
    void setSelection (int anchorChannel, int selectedCount);
    int getListedChannel() const noexcept { return listedChannel; }

    /** Rebuilds the listed chain's rows. */
    void refreshChainList();

    /** Moves Main's meters to the engine's levels. */
    void pollMeters();
    /** Main's two meters' new linear peaks. */
    void setMeterLevels (float left, float right);
    float getMeterLeft() const noexcept { return meterLeft; }
    float getMeterRight() const noexcept { return meterRight; }

    /** The anchors of Main's output and input menus. */
    juce::Component* getOutputButton() noexcept { return this; }
    juce::Component* getInputButton() noexcept { return this; }

private:
    AudioEngine& engine;
    MixerActions& actions;
    int listedChannel = 0;
    int selectionSize = 0;
    float meterLeft = 0.0f, meterRight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};

} // namespace tarvik
