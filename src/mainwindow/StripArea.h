#pragma once

#include "mainwindow/MainLayout.h"
#include "views/AddTile.h"
#include "views/BusStripView.h"
#include "views/ChannelStripView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

class AudioEngine;
class MixerActions;

/** The strip area: the panel of the channel and bus strips in their
    horizontal scroller, the add tile after the last channel, "No inputs yet"
    with its "Open audio settings" button while there are no channels, and
    the legend row under the panel (the window paints the panel itself). It owns the strips and what they were
    last built from (the channel count, the active buses, the layout key),
    the insert rows and the mix target.

    The strips act through the mixer actions (MixerCommands); the
    area tells its Host when the mix target changed and asks it for the
    sends line the header row left to the legend. The main component owns
    it, places it (setAreas) and wires the add tile and the button.
    Message thread only. */
class StripArea final : public juce::Component
{
public:
    static constexpr int stripScrollStep = 64;

    /** What the strip area asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The faders show another mix now (the header row follows). */
        virtual void mixTargetChanged() = 0;
        /** True when the header row left its sends line to the legend. */
        virtual bool sendsInLegend() = 0;
        /** "Faders show sends to " and the mix, or empty while they show Main. */
        virtual juce::String sendsText() = 0;
    };

    /** The horizontal scroller of the strips; leaves the keys of the show
        controls to the main component's key listener. */
    class StripViewport final : public juce::Viewport
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;
    };

    /** The engine, the actions and the host outlive the area. */
    StripArea (AudioEngine& engine, MixerActions& actions, Host& host);

    /** Makes the strips follow the engine's layout: a channel that had a
        strip keeps it and the strip reads its channel again (refreshRouting),
        the others get new strips, the bus strips are made anew; a mix target
        whose bus went gives the faders back to Main. The caller shows the
        selections and places the strips afterwards (layoutStrips). */
    void rebuildStrips();
    /** True when the engine's channel count, active buses or layout key
        differ from what the strips were built from. */
    bool layoutChanged() const;
    /** Every strip re-reads its routing. */
    void refreshRouting();
    /** Every strip takes its meters' levels. */
    void pollMeters();
    /** Every strip re-reads its inserts; a longest chain that wants other
        insert rows lays every strip out again. */
    void refreshInserts();

    /** -1: the faders control Main; 0..7: they show the channels' sends to that bus. */
    void setMixTarget (int target);
    int getMixTarget() const noexcept { return mixTarget; }

    /** The strip showing the channel, or null. */
    ChannelStripView* findChannelStrip (int channel) const;
    /** The channels of the channel strips in display order (hidden partners left out). */
    juce::Array<int> getStripChannels() const;
    /** Scrolls the strip viewport sideways just enough that the channel's
        strip shows with 8 px to spare; nothing when it shows or has no strip. */
    void scrollChannelIntoView (int channel);
    /** Places the strips in the container and sets their insert rows. */
    void layoutStrips();
    /** The insert rows every strip shows now. */
    int getInsertRows() const noexcept { return insertRows; }
    /** One character per channel in use: "a" hidden behind its partner, "-" otherwise. */
    juce::String computeLayoutKey() const;
    /** The channels in use when the strips were built. */
    int getStripChannelCount() const noexcept { return stripChannelCount; }

    /** Takes the panel, the viewport, the legend and the button's places
        from the window's layout (in the window's coordinates). */
    void setAreas (const MainLayout& layout);
    /** The legend row paints again (the header row moved the sends line). */
    void repaintLegend();
    /** The panel behind the strips, in the window's coordinates: the window
        paints it, so that its edges fall on the window's pixels. */
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelArea + getPosition(); }

    const juce::OwnedArray<ChannelStripView>& getChannelStrips() const noexcept { return channelStrips; }
    const juce::OwnedArray<BusStripView>& getBusStrips() const noexcept { return busStrips; }
    juce::Viewport& getStripViewport() noexcept { return stripViewport; }
    juce::Component& getStripContainer() noexcept { return stripContainer; }
    AddTile& getAddTile() noexcept { return addTile; }
    juce::TextButton& getOpenAudioSettingsButton() noexcept { return openAudioSettingsButton; }

    void paint (juce::Graphics&) override;

private:
    int longestChain() const;
    void paintEmptyState (juce::Graphics&);
    void paintLegend (juce::Graphics&);

    AudioEngine& engine;
    MixerActions& actions;
    Host& host;
    StripViewport stripViewport;
    juce::Component stripContainer;
    AddTile addTile;
    juce::TextButton openAudioSettingsButton { "Open audio settings" };
    juce::OwnedArray<ChannelStripView> channelStrips;
    juce::OwnedArray<BusStripView> busStrips;
    int mixTarget = -1;

    // What the strips were last built from, and what the layout last gave.
    int stripChannelCount = -1;
    juce::Array<int> stripActiveBuses;
    juce::String stripLayoutKey;
    int insertRows = 6;
    juce::Rectangle<int> panelArea, legendArea; // in the area's coordinates

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripArea)
};

} // namespace tarvik
