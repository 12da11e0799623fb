#pragma once

#include "views/InsertSlotView.h"
#include "views/LiveSlider.h"
#include "views/MasterChainList.h"
#include "views/MasterPanelLayout.h"
#include "views/MeterBar.h"
#include "views/MixerActions.h"
#include "views/RightClickCatcher.h"
#include "views/ValueLabel.h"

#include <functional>

namespace tarvik
{

class AudioEngine;

/** The column at the right of the mixer. Its upper card lists the selected
    channel's plug-ins with their state or load, the channel's routing in
    one line and the chain's latency; its lower card is Main L/R: input and
    output, a notice while Main is off, the ten master inserts with their
    switch, the meters, fader and readout. A footer holds Routing, Audio and
    Plugins.

    It edits Main's record directly (one atomic store per edit; Main has no
    gang) and hands every window-level action to the callbacks below, empty
    by default. Owned by the main component, which outlives it with the
    engine; message thread only. */
class MasterPanel final : public juce::Component
{
public:
    MasterPanel (AudioEngine& engine, MixerActions& actions);
    ~MasterPanel() override;

    std::function<void()> onAudioSettings, onPluginManager, onMainOutput, onRouting, onMainInput;
    /** A right-click in the Main card or in the chain card; the anchor is a
        1 x 1 child at the click point. */
    std::function<void (juce::Component* anchor)> onMainMenu, onChainMenu;

    /** The channel whose chain is listed and how many channels are selected;
        refreshes the list. */
    void setSelection (int anchorChannel, int selectedCount);
    int getListedChannel() const noexcept { return selectedChannel; }
    int getLinkedCount() const noexcept { return linkedCount; }

    /** Rebuilds the chain card and brings the Main card's controls up to
        date; reads the chains without their lock. */
    void refreshChainList();

    /** Main's two peaks, each taken with an exchange that leaves 0. */
    void pollMeters();
    float getMeterLeft() const noexcept { return shownPeakLeft; }
    float getMeterRight() const noexcept { return shownPeakRight; }

    /** The anchors of Main's output and input menus. */
    juce::TextButton* getOutputButton() noexcept { return &outButton; }
    juce::TextButton* getInputButton() noexcept { return &inButton; }

    // What the cards show, for tests.
    bool isMainOff() const noexcept { return mainOff; }
    const juce::String& getRoutingLine() const noexcept { return routingLine; }
    const std::vector<ChainRow>& getChainRows() const noexcept { return chainRows; }
    const juce::String& getLatencyText() const noexcept { return latencyText; }
    bool isLatencyWarn() const noexcept { return latencyWarn; }
    /** The rows the chain card has room for and the "+N more" count, as painted last. */
    int getRowsShown() const noexcept { return rowsShown; }
    int getRowsLeftOut() const noexcept { return rowsLeftOut; }
    const MasterPanelLayout& getLayout() const noexcept { return layout; }
    juce::Component& getMenuAnchor() noexcept { return menuAnchor; }

    LiveSlider& getFader() noexcept { return fader; }
    ValueLabel& getLevelLabel() noexcept { return levelLabel; }
    juce::TextButton& getFxButton() noexcept { return fxButton; }
    juce::TextButton& getAudioButton() noexcept { return audioButton; }
    juce::TextButton& getPluginsButton() noexcept { return pluginsButton; }
    juce::TextButton& getRoutingButton() noexcept { return routingButton; }
    MeterBar& getMeterL() noexcept { return meterLeft; }
    MeterBar& getMeterR() noexcept { return meterRight; }
    InsertSlotView& getSlot (int index) noexcept { return *insertSlots[index]; }
    RightClickCatcher& getCatcher() noexcept { return rightClickCatcher; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void paintChainCard (juce::Graphics&);
    void paintMainCard (juce::Graphics&);
    void refreshMainCard();

    AudioEngine& engine;
    int selectedChannel = 0;
    int linkedCount = 1;

    LiveSlider fader;
    MeterBar meterLeft, meterRight;
    ValueLabel levelLabel;
    juce::TextButton outButton, inButton, fxButton { "FX" };
    juce::TextButton audioButton { "Audio" }, pluginsButton { "Plugins" }, routingButton { "Routing" };
    juce::OwnedArray<InsertSlotView> insertSlots;
    RightClickCatcher rightClickCatcher;
    juce::Component menuAnchor;

    MasterPanelLayout layout;
    bool mainOff = false;
    juce::String routingLine;
    std::vector<ChainRow> chainRows;
    juce::String latencyText;
    bool latencyWarn = false;
    int rowsShown = 0, rowsLeftOut = 0;
    float shownPeakLeft = 0.0f, shownPeakRight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};

} // namespace tarvik
