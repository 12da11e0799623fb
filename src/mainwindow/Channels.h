#pragma once

#include "plugins/ChainPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvik
{

class AudioEngine;
class ChainPresetCommands;
class ChannelStripView;
class DialogPresenter;
class PluginSlotJobs;
class PluginWindows;
class RouteBanner;

/** The channel commands: the channel menu and its answers, adding,
    duplicating and removing channels, stereo and mono, how many channel
    strips there are, every output back to one to one, the vocal-focus menu
    and the channel colours (Channels.cpp, ChannelsColours.cpp).

    Owns no state of its own: it edits the engine's channel records and tells
    the window through its Host (the strips, the selection, the menus, the
    routing and the undo of a command); it calls the chain presets and the
    plug-in windows. Owned by the main component, which outlives it with the
    engine, the banner and those two. Message thread only; the answers of its
    menus and dialogs do nothing once it is gone. */
class Channels
{
public:
    /** What the channel commands ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Shows a channel, focus or count menu at the anchor (may be null). */
        virtual void showCommandMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) = 0;
        virtual DialogPresenter& dialogs() = 0;
        /** The strip showing the channel, or null. */
        virtual ChannelStripView* findChannelStrip (int channel) = 0;
        virtual const juce::OwnedArray<ChannelStripView>& channelStrips() = 0;
        /** How many channels the strips were last built from (-1 before). */
        virtual int stripChannelCount() = 0;
        virtual const juce::SortedSet<int>& channelSelection() = 0;
        virtual int selectionAnchor() = 0;
        virtual void selectChannelsOfColour (juce::uint32 colour) = 0;
        virtual void showAudioIOPage (int tab) = 0;
        virtual void showChannelInputMenu (int channel, juce::Component* anchor) = 0;
        virtual void showChannelOutputMenu (int channel, juce::Component* anchor) = 0;
        virtual void getDeviceChannelCounts (int& inputs, int& outputs) = 0;
        virtual void rememberDeviceRouting() = 0;
        virtual void rebuildStrips() = 0;
        virtual void refreshStrips() = 0;
        /** The master panel's chain list re-reads the channels. */
        virtual void refreshChainList() = 0;
        /** The master panel and the swatches show the colours now. */
        virtual void repaintColours() = 0;
        /** The strips follow the new layout, then a banner offers Undo to the snapshot. */
        virtual void showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot) = 0;
        /** True when a snapshot taken now waits on no sandbox child; else again
            runs once the plug-ins' states were read (SessionCommands::readyForSnapshot). */
        virtual bool readyForSnapshot (std::function<void()> again) = 0;
        /** The jobs that bring a copy's sandboxed plug-ins up off the window's thread. */
        virtual PluginSlotJobs& slotJobs() = 0;
        /** The strips' scroller shows the strip at that position in the middle. */
        virtual void scrollStripsToShow (int position) = 0;
        /** Where the channel-count menu opens. */
        virtual juce::Component* channelCountAnchor() = 0;
    };

    Channels (Host& host, AudioEngine& engine, RouteBanner& banner, ChainPresetCommands& presets, PluginWindows& windows);

    /** The channel menu's item ids; a colour item is colourItemBase + its
        palette index. */
    enum ChannelMenuItem
    {
        channelRename = 1, channelToMain = 2, channelRecallSafe = 3, channelInput = 4,
        channelInsertBefore = 60, channelInsertAfter = 61, channelInsertStereoAfter = 62,
        channelDuplicate = 63, channelRemove = 64, channelAudioIO = 65,
        channelColourByName = 90, channelSelectColour = 91, colourItemBase = 100, channelOutputs = 200
    };

    /** The channels a menu command on this channel applies to: every selected
        channel with a strip, ascending, when the channel is one of them, else
        the channel alone. */
    std::vector<int> getCommandChannels (int channel) const;

    /** The channel's menu at the anchor. */
    void showChannelMenu (int channel, juce::Component* anchor);
    /** The channel menu's answer for the channel it was opened on and the
        command's channels; presets are what the presets submenu listed. */
    void handleChannelMenuResult (int itemId, int channel, const std::vector<chainpresets::Preset>& presets,
                                  const std::vector<int>& channels);

    /** Inserts count channels at position (-1: after the last one in use),
        stopping at the first that does not fit; with at least one added a
        good banner with Undo, else the box "Couldn't add a channel". */
    void addChannels (int position, bool stereo, int count);
    /** The "Add channels" dialog (how many, mono or stereo); parent is
        where it would centre (the boxes centre over the window). */
    void showAddChannelsDialog (juce::Component* parent = nullptr);
    /** Its answer: on "Add" (1) the count text read as a number (1 for 0,
        less, or no number; at most 128) and the kind (1 stereo) added at the end. */
    void addChannelsFromDialog (int result, const juce::String& countText, int kindIndex);
    /** Copies the channel with its plug-ins right after it, with Undo; the
        copy's plug-ins of other makers come up on the slot jobs, each slot
        saying copyLoadingMessage until then. */
    void duplicateChannel (int channel);
    static constexpr const char* copyLoadingMessage = "Still loading with the copy.";
    /** Asks before removing the channels; nothing for an empty list. */
    void confirmRemoveChannels (const juce::Array<int>& channels);
    /** The question's answer: on "Remove" (1) the channels go, with Undo, or
        the engine's sentence tells why none went. */
    void removeChannels (int result, const juce::Array<int>& channels);
    /** Makes the channel stereo or mono again; a refusal shows the engine's reason. */
    void makeStereo (int channel);

    /** How many channel strips: match the interface, 8 to 128, or another number. */
    void showChannelCountMenu();
    void applyChannelCountChoice (int itemId);
    /** "Other number...": on OK (1) the text as a number, 1 to 128. */
    void applyChannelCountDialog (int result, const juce::String& text);
    static constexpr int channelCountAutoItem = 1, channelCountOtherItem = 2, channelCountItemBase = 100;

    /** Every channel back out of the output of its input's number, before
        the fader and off Main; Main L/R to no outputs. */
    void resetOutputsOneToOne();

    /** Vocal focus menu ids: 1 + role, the focus switch, and the dips as
        base + dB. */
    static constexpr int focusOnItem = 20, leadDipItemBase = 100, voicesDipItemBase = 200;
    /** The vocal-focus menu of the channel (or of the selection it is in) at the anchor. */
    void showVocalFocusMenu (int channel, juce::Component* anchor);
    /** The vocal-focus menu's answer for its targets. */
    void applyVocalFocusChoice (int itemId, const std::vector<int>& targets);
    /** Colours the selected channels, or the anchor when none is, and
        their stereo partners. */
    void setSelectionColour (juce::uint32 colour);
    /** Colours every strip channel whose name says what it is; a banner
        tells how many were coloured. */
    void colourAllByName();
    /** The anchor channel's colour, 0 without channels. */
    juce::uint32 selectionAnchorColour() const;

private:
    Host& host;
    AudioEngine& engine;
    RouteBanner& banner;
    ChainPresetCommands& chainPresets;
    PluginWindows& pluginWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Channels)
    JUCE_DECLARE_NON_COPYABLE (Channels)
};

} // namespace tarvik
