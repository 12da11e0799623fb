#pragma once

#include "views/BusStripLayout.h"
#include "views/InsertSlotView.h"
#include "views/LiveSlider.h"
#include "views/MeterBar.h"
#include "views/MixerActions.h"
#include "views/RightClickCatcher.h"
#include "views/ValueLabel.h"

namespace tarvik
{

class AudioEngine;
struct EngineBus;

/** One of the engine's eight buses (a mix or a group) as a vertical strip
    after the channel strips: the header with the name and type, the FX
    switch and insert rows, the stereo meters beside the fader, the dB
    readout, mute, and the input and output buttons.

    It edits its own bus record (one atomic store per edit) and then reports
    the edit through MixerActions, so the other selected buses follow; menus
    open through MixerActions too. Owned by the main component, which
    outlives it with the engine and calls the refresh operations; holds no
    engine lock. Message thread only. */
class BusStripView final : public juce::Component
{
public:
    BusStripView (AudioEngine& engine, int busIndex, MixerActions& actions);
    ~BusStripView() override;

    int getBusIndex() const noexcept { return busIndex; }

    /** The selection outline; repaints only on a change. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** Whether the channel faders show this bus's sends: the header outline
        and the meters' background. */
    void setMixTarget (bool isTarget);
    bool isMixTarget() const noexcept { return mixTarget; }

    /** Everything the strip shows, read again from the bus record. */
    void refreshRouting();

    /** The fader and readout from the bus level, without notification
        (after the main window moved the selection). */
    void refreshFader();

    /** Both peaks, each taken with an exchange that leaves 0. */
    void pollMeters();

    /** The FX switch and the insert rows; the whole strip repaints only when
        the chain's length changed. Reads the chain without its lock. */
    void refreshInserts();

    /** The chain's plug-in count, read without the lock (the message thread
        is the chain's only writer). */
    int getNumInserts() const;

    /** The shown-slot count every strip uses (6..10). */
    void setInsertRows (int rows);
    int getInsertRows() const noexcept { return insertRows; }

    /** The header's type caption: "GROUP", or "ST "/"MONO " and "PRE"/"POST". */
    juce::String getTypeCaption() const;

    const BusStripLayout& getLayout() const noexcept { return layout; }
    float getMeterLeft() const noexcept { return shownPeakLeft; }
    float getMeterRight() const noexcept { return shownPeakRight; }

    // The parts, for tests.
    LiveSlider& getFader() noexcept { return fader; }
    ValueLabel& getLevelLabel() noexcept { return levelLabel; }
    juce::TextButton& getFxButton() noexcept { return fxButton; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getInButton() noexcept { return inButton; }
    juce::TextButton& getOutButton() noexcept { return outButton; }
    MeterBar& getMeterL() noexcept { return meterLeft; }
    MeterBar& getMeterR() noexcept { return meterRight; }
    InsertSlotView& getSlot (int index) noexcept { return *insertSlots[index]; }
    RightClickCatcher& getCatcher() noexcept { return rightClickCatcher; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void faderMoved();
    void openBusMenu();
    void refreshOutput();
    void refreshInput();

    AudioEngine& engine;
    EngineBus& bus;
    const int busIndex;
    MixerActions& actions;

    bool mixTarget = false;
    bool selected = false;
    float lastFaderDb = 0.0f;
    int lastInsertCount = -1;
    int insertRows = 6;
    float shownPeakLeft = 0.0f, shownPeakRight = 0.0f;

    LiveSlider fader;
    ValueLabel levelLabel;
    juce::TextButton fxButton { "ON" }, muteButton { "M" }, outButton, inButton;
    MeterBar meterLeft, meterRight;
    RightClickCatcher rightClickCatcher;
    juce::OwnedArray<InsertSlotView> insertSlots;
    BusStripLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusStripView)
};

} // namespace tarvik
