// The channel commands: the channel menu and its answers, adding, duplicating
// and removing channels, stereo and mono, how many channel strips there are,
// and every output back to one to one.
#include "mainwindow/Channels.h"

#include "engine/AudioEngine.h"
#include "mainwindow/ChainPresetCommands.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/HeldBackLoads.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RouteBanner.h"
#include "routing/StripColours.h"
#include "telemetry/Session.h"
#include "views/ChannelStripView.h"

namespace tarvik
{
namespace
{
// Turns menu picks and dialog answers into edits of the engine's channel records, then has the
// window redraw through its host. A menu or dialog is only shown here; its answer comes back later
// through a callback into a second method, which carries out the command. Adding, duplicating and
// removing share one order: make sure a snapshot can be taken, take it, close the plug-in windows,
// change the channels, then offer the snapshot as Undo. Stereo, the strip count and the output
// reset write to the engine without a snapshot.
constexpr const char* noInputDetail = "No input was free, so it has none yet: click its IN button to choose one.";
constexpr const char* addedDetail = "On the next free input. Undo takes it away again.";
constexpr const char* duplicatedDetail = "The copy is right after it, with its own copies of the plug-ins.";
constexpr const char* removedDetail = "Undo brings back the channel, its plug-ins and its settings.";
// Each count doubles as a menu id offset in showChannelCountMenu, so a new entry has to lie
// between 1 and engine::numChannels or applyChannelCountChoice ignores it.
constexpr int countChoices[] = { 8, 16, 24, 32, 48, 64, 96, 128 };
constexpr int defaultDialogCount = 4;

juce::String channelsText (int n)
{
    return juce::String (n) + " channels";
}

/** A count typed into a dialog: 1 for 0, less or no number, at most the maximum. */
int typedCount (const juce::String& text)
{
    // getIntValue reads the leading digits and gives 0 when there are none, so "abc" becomes 1,
    // "12 strips" becomes 12, and 500 is cut to engine::numChannels.
    return juce::jlimit (1, engine::numChannels, text.trim().getIntValue());
}
} // namespace

Channels::Channels (Host& hostToUse, AudioEngine& engineToUse, RouteBanner& bannerToUse, ChainPresetCommands& presetsToUse,
                   PluginWindows& windows)
    : host (hostToUse), engine (engineToUse), banner (bannerToUse), chainPresets (presetsToUse), pluginWindows (windows)
{
}

std::vector<int> Channels::getCommandChannels (int channel) const
{
    // A menu opened on a channel outside the selection must not touch the selected ones.
    if (! host.channelSelection().contains (channel))
        return { channel };

    // A hidden partner in a Shift range is part of its pair, not a channel of its own.
    std::vector<int> channels;

    for (const auto c : host.channelSelection())
        if (host.findChannelStrip (c) != nullptr)
            channels.push_back (c);

    // The selection can hold the channel while no selected channel has a strip; falling back to
    // the channel keeps the result from ever being empty, which the menu's count and wording rely
    // on.
    if (channels.empty())
        channels.push_back (channel);

    return channels;
}

//==============================================================================
void Channels::showChannelMenu (int channel, juce::Component* anchor)
{
    if (channel < 0 || channel >= engine::numChannels)
        return;

    const auto& ch = *engine.channels[channel];
    // Worked out once, as the menu opens, and carried to the answer, so presets and removal act on
    // the channels the menu named even if the selection changes while it is open.
    const auto channels = getCommandChannels (channel);
    const auto n = (int) channels.size();
    const auto subject = n == 1 ? ch.name : channelsText (n);

    juce::PopupMenu menu;
    menu.addSectionHeader (subject);
    menu.addItem (channelRename, "Rename", n == 1);

    juce::PopupMenu colours;
    const auto& palette = getStripPalette();

    for (size_t i = 0; i < palette.size(); ++i)
    {
        auto text = palette[i].name;

        if (palette[i].group.isNotEmpty())
            text << "   (" << palette[i].group << ")";

        juce::PopupMenu::Item item (text);
        // The id carries the palette index: entry 3 gets id 103, and handleChannelMenuResult
        // subtracts colourItemBase to find it again. The tick compares with the clicked channel's
        // colour only, whatever the other selected channels have.
        item.setID (colourItemBase + (int) i);
        item.setColour (juce::Colour (palette[i].argb));
        item.setTicked (palette[i].argb == ch.colour);
        colours.addItem (item);
    }

    colours.addSeparator();
    colours.addItem (channelColourByName, "Colour all channels by name (vocals, drums, keys ...)");
    colours.addItem (channelSelectColour, "Select every channel this colour");
    menu.addSubMenu (n == 1 ? juce::String ("Colour") : "Colour these " + channelsText (n), colours);

    menu.addSeparator();
    menu.addSectionHeader ("Routing");
    menu.addItem (channelToMain, "Send to Main L/R", true, ch.toMain.load());
    menu.addItem (channelInput, "Input...");
    menu.addItem (channelOutputs, "Outputs...");

    menu.addSeparator();
    menu.addSectionHeader ("Plugins");
    // The submenu's ids are positions in the returned list, so that same list has to travel with
    // the answer. Reading the presets again later could pair an id with a different preset if the
    // folder had changed meanwhile.
    auto presets = chainPresets.addChainPresetMenu (menu, channel, subject);

    menu.addSeparator();
    menu.addSectionHeader ("Scenes");
    menu.addItem (channelRecallSafe, "Recall safe (scenes leave this channel alone)", true, ch.recallSafe.load());

    menu.addSeparator();
    menu.addSectionHeader ("Channels");
    menu.addItem (channelInsertBefore, "Insert a channel before");
    menu.addItem (channelInsertAfter, "Insert a channel after");
    menu.addItem (channelInsertStereoAfter, "Insert a stereo channel after");
    menu.addItem (channelDuplicate, "Duplicate (with its plug-ins)", n == 1);
    menu.addItem (channelAudioIO, "Audio I/O setup...");
    menu.addItem (channelRemove, n == 1 ? juce::String ("Remove channel...")
                                        : "Remove the " + juce::String (n) + " selected channels...");

    juce::WeakReference<Channels> safeThis (this);
    auto onResult = [safeThis, channel, presets = std::move (presets), channels] (int result) {
        if (safeThis != nullptr)
            safeThis->handleChannelMenuResult (result, channel, presets, channels);
    };

    host.showCommandMenu (std::move (menu), anchor, std::move (onResult));
}

void Channels::handleChannelMenuResult (int itemId, int channel, const std::vector<chainpresets::Preset>& presets,
                                             const std::vector<int>& channels)
{
    // Preset ids are tried first, since they need neither the strip nor the clicked channel's
    // record. A dismissed menu gives 0, which is no preset id and so falls through to the check
    // below.
    if (chainPresets.handleChainPresetChoice (itemId, presets, channels))
        return;

    // The strip is looked up when the answer arrives, not when the menu opened, because strips can
    // be rebuilt in between; without one the command is dropped.
    auto* strip = host.findChannelStrip (channel);

    if (itemId == 0 || strip == nullptr)
        return;

    auto& ch = *engine.channels[channel];
    // A stereo channel takes two places, its own and its partner's, so "after" must step over
    // both: for a stereo channel at 4 it is 6, for a mono one 5. Inserting at 5 would land inside
    // the pair.
    const auto after = channel + (ch.stereo.load() ? 2 : 1);

    switch (itemId)
    {
        case channelInsertBefore: addChannels (channel, false, 1); return;
        case channelInsertAfter: addChannels (after, false, 1); return;
        case channelInsertStereoAfter: addChannels (after, true, 1); return;
        case channelDuplicate: duplicateChannel (channel); return;
        case channelAudioIO: host.showAudioIOPage (0); return;

        case channelRemove:
        {
            juce::Array<int> list;

            for (const auto c : channels)
                list.add (c);

            confirmRemoveChannels (list);
            return;
        }

        case channelColourByName: colourAllByName(); return;
        case channelSelectColour: host.selectChannelsOfColour (ch.colour); return;
        case channelInput: host.showChannelInputMenu (channel, &strip->getInputButton()); return;
        case channelOutputs: host.showChannelOutputMenu (channel, &strip->getOutputButton()); return;
        default: break;
    }

    const auto& palette = getStripPalette();

    // Colour ids start at 100 and channelOutputs is 200, which the switch above has already taken.
    // The palette must therefore stay at 100 entries or fewer, or entry 100 would open the outputs
    // menu instead.
    if (itemId >= colourItemBase && itemId < colourItemBase + (int) palette.size())
    {
        setSelectionColour (palette[(size_t) (itemId - colourItemBase)].argb);
        return;
    }

    if (itemId == channelRename)
    {
        // The editor opens on the strip; the refresh below would close it.
        strip->getNameLabel().showEditor();
        return;
    }

    // These two switches act on the clicked channel alone, matching the ticks the menu showed for
    // it; the list in channels is used by the presets and by removal.
    if (itemId == channelToMain)
        ch.toMain.store (! ch.toMain.load());
    else if (itemId == channelRecallSafe)
        ch.recallSafe.store (! ch.recallSafe.load());

    strip->refreshRouting();
    host.refreshChainList();
}

//==============================================================================
void Channels::addChannels (int position, bool stereo, int count)
{
    // The snapshot takes the sandboxed plug-ins' states as read off this
    // thread just before.
    if (! host.readyForSnapshot ([this, position, stereo, count] { addChannels (position, stereo, count); }))
        return;

    // One snapshot before the first insert covers the whole batch, so a single Undo takes back all
    // the added channels.
    auto snapshot = engine.session().createSessionTree();
    pluginWindows.closeAllPluginWindows();

    auto next = position < 0 ? engine.channelsInUse.load() : position;
    int added = 0, first = -1, last = -1;
    juce::String error;

    for (int i = 0; i < count; ++i)
    {
        const auto index = engine.mixer().insertChannels (next, stereo, error);

        // A refusal ends the batch but keeps what was already inserted. The engine's reason is
        // shown only when nothing was added; otherwise the banner's count tells how far it got.
        if (index < 0)
            break;

        if (first < 0)
            first = index;

        last = index;
        ++added;
        // Steps from the index the engine reports, by two for a pair. Three stereo channels placed
        // at 10, 12 and 14 leave next at 16, the position just after the batch, which the scroll
        // at the end also uses.
        next = index + (stereo ? 2 : 1);
    }

    if (added == 0)
    {
        host.dialogs().showMessage ("Couldn't add a channel", error);
        return;
    }

    orvel::telemetry::Session::countFeature ("channel_added");
    // Judged by the last channel added, so when a batch runs out of free inputs on the way the
    // banner still says how to choose one.
    const auto detail = engine.channels[last]->noInput.load() ? noInputDetail : addedDetail;
    const auto headline = added == 1 ? "Added " + engine.channels[first]->name
                                     : "Added " + juce::String (added) + (stereo ? " stereo channels" : " channels");
    host.showUndoBanner (headline, detail, std::move (snapshot));

    // Comes after the banner call, because that is what makes the strips follow the new layout;
    // before it there would be no strip at the new position to scroll to.
    host.scrollStripsToShow (next);
}

void Channels::showAddChannelsDialog (juce::Component*)
{
    juce::WeakReference<Channels> safeThis (this);
    host.dialogs().askTextAndChoice ("Add channels",
                               "How many channels, and what kind? They go after the last one, each on the next free input.",
                               "n", "How many", juce::String (defaultDialogCount), "kind", "Kind", { "Mono", "Stereo" }, 0,
                               "Add", "Cancel", [safeThis] (int result, const juce::String& text, int kind) {
                                   if (safeThis != nullptr)
                                       safeThis->addChannelsFromDialog (result, text, kind);
                               });
}

void Channels::addChannelsFromDialog (int result, const juce::String& countText, int kindIndex)
{
    if (result != 1)
        return;

    // Position -1 lets addChannels work out the end when it runs, not when the dialog opened.
    addChannels (-1, kindIndex == 1, typedCount (countText));
}

void Channels::duplicateChannel (int channel)
{
    // The snapshot takes the sandboxed plug-ins' states as read off this
    // thread just before.
    if (! host.readyForSnapshot ([this, channel] { duplicateChannel (channel); }))
        return;

    auto snapshot = engine.session().createSessionTree();
    // The windows are closed before the engine is asked, so they stay closed even when the copy is
    // refused.
    pluginWindows.closeAllPluginWindows();

    // Made here, each sandboxed plug-in of the copy would hold the window
    // while its child starts: the copy holds the other makers' plug-ins
    // back, and the slot jobs start them with their states and bypass.
    juce::String error;
    const auto copy = engine.mixer().duplicateChannel (channel, error, true);

    if (copy < 0)
    {
        host.dialogs().showMessage ("Couldn't duplicate the channel", error);
        return;
    }

    // The copy goes in after the original, so the original's index still holds and its name can be
    // read here.
    host.showUndoBanner ("Duplicated " + engine.channels[channel]->name, duplicatedDetail, std::move (snapshot));

    // A plug-in that does not load stays a red slot with its reason, as it
    // did when the copy made it here.
    juce::WeakReference<Channels> safeThis (this);
    // Started only once the copy exists and the banner is up. The callback refreshes the strips,
    // so that slots showing copyLoadingMessage change to what came of the load.
    heldbackloads::loadHeldBackOn (engine, host.slotJobs(), copy, copyLoadingMessage, [safeThis] {
        if (safeThis != nullptr)
            safeThis->host.refreshStrips();
    }, {});
}

void Channels::confirmRemoveChannels (const juce::Array<int>& channels)
{
    if (channels.isEmpty())
        return;

    const auto one = channels.size() == 1;
    // The index is clamped because the list comes from the caller and its first entry is used to
    // reach into the engine's array.
    const auto subject = one ? engine.channels[juce::jlimit (0, engine::numChannels - 1, channels[0])]->name
                             : channelsText (channels.size());
    const juce::String it = one ? "it" : "them";
    const auto text = juce::String (one ? "Its" : "Their") + " plug-ins, sends and scenes go with " + it
                      + ". The channels after move up; their inputs and outputs stay as they are. "
                        "Undo on the banner brings "
                      + it + " back.";

    juce::WeakReference<Channels> safeThis (this);
    host.dialogs().askQuestion ("Remove " + subject + "?", text, "Remove", "Cancel", [safeThis, channels] (int result) {
        if (safeThis != nullptr)
            safeThis->removeChannels (result, channels);
    });
}

void Channels::removeChannels (int result, const juce::Array<int>& channels)
{
    // The question's result is passed on unchanged when the command reruns after waiting for
    // plug-in states, so the second pass gets through this check too, without asking again.
    if (result != 1 || channels.isEmpty())
        return;

    // The snapshot takes the sandboxed plug-ins' states as read off this
    // thread just before.
    if (! host.readyForSnapshot ([this, result, channels] { removeChannels (result, channels); }))
        return;

    // The name is read before the delete: afterwards the channels behind have moved up, and the
    // same index would name a neighbour or an unused channel.
    const auto subject = channels.size() == 1 ? engine.channels[juce::jlimit (0, engine::numChannels - 1, channels[0])]->name
                                              : channelsText (channels.size());
    auto snapshot = engine.session().createSessionTree();
    pluginWindows.closeAllPluginWindows();

    auto list = channels;
    juce::String error;

    if (! engine.mixer().deleteChannels (list, error))
    {
        host.dialogs().showMessage ("Couldn't remove " + subject, error);
        return;
    }

    orvel::telemetry::Session::countFeature ("channel_removed");
    host.showUndoBanner ("Removed " + subject, removedDetail, std::move (snapshot));
}

//==============================================================================
void Channels::makeStereo (int channel)
{
    if (channel < 0 || channel >= engine::numChannels)
        return;

    auto& ch = *engine.channels[channel];
    juce::String error;

    // Works as a switch: it asks for the opposite of the present state, so a second call makes the
    // pair mono again.
    if (! engine.mixer().setChannelStereo (channel, ! ch.stereo.load(), error))
    {
        host.dialogs().showMessage ("Can't make " + ch.name + " stereo", error);
        return;
    }

    // The engine has already moved a two-sided direct out onto the pair's
    // even output, or off when the pair does not exist.
    if (ch.stereo.load())
        orvel::telemetry::Session::countFeature ("channel_stereo");

    // A full rebuild and not a refresh, since a pair shows as one strip and the number of strips
    // changes.
    host.rebuildStrips();
}

//==============================================================================
void Channels::showChannelCountMenu()
{
    int inputs = 0, outputs = 0;
    host.getDeviceChannelCounts (inputs, outputs);
    // This is the count that was asked for, where 0 means follow the interface. It is not
    // channelsInUse, the count in effect, which the "Other number" dialog offers as its starting
    // text.
    const auto requested = engine.channelCount.load();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Channel strips");
    menu.addItem (channelCountAutoItem,
                  "Match my interface (" + juce::String (inputs) + (inputs == 1 ? " input)" : " inputs)"), true,
                  requested == 0);
    menu.addSeparator();

    bool listed = false;

    for (const auto count : countChoices)
    {
        menu.addItem (channelCountItemBase + count,
                      channelsText (count) + (inputs < count ? "   (more than your inputs)" : ""), true,
                      requested == count);
        // Remembers whether a fixed count took the tick, so exactly one item is ticked: a
        // requested 24 ticks its own line, while 20 matches none and ticks "Other number...".
        listed = listed || requested == count;
    }

    menu.addItem (channelCountOtherItem, "Other number...", true, requested > 0 && ! listed);

    juce::WeakReference<Channels> safeThis (this);
    auto onResult = [safeThis] (int result) {
        if (safeThis != nullptr)
            safeThis->applyChannelCountChoice (result);
    };

    host.showCommandMenu (std::move (menu), host.channelCountAnchor(), std::move (onResult));
}

void Channels::applyChannelCountChoice (int itemId)
{
    if (itemId == channelCountAutoItem)
    {
        engine.mixer().setChannelCount (0);
    }
    else if (itemId > channelCountItemBase && itemId <= channelCountItemBase + engine::numChannels)
    {
        engine.mixer().setChannelCount (itemId - channelCountItemBase);
    }
    else if (itemId == channelCountOtherItem)
    {
        juce::WeakReference<Channels> safeThis (this);
        host.dialogs().askLabelledText ("Channel strips", "How many channels? (1 to " + juce::String (engine::numChannels) + ")",
                                  "n", {}, juce::String (engine.channelsInUse.load()), "OK", "Cancel",
                                  [safeThis] (int result, const juce::String& text) {
                                      if (safeThis != nullptr)
                                          safeThis->applyChannelCountDialog (result, text);
                                  });
    }
}

void Channels::applyChannelCountDialog (int result, const juce::String& text)
{
    if (result == 1)
        engine.mixer().setChannelCount (typedCount (text));
}

//==============================================================================
void Channels::resetOutputsOneToOne()
{
    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());
    const auto deviceOutputs = engine.numOutputs.load();

    for (int c = 0; c < inUse; ++c)
    {
        auto& ch = *engine.channels[c];

        // A hidden channel is the second half of a pair; the visible half sets the output for
        // both.
        if (ch.hidden.load())
            continue;

        const auto input = ch.input.load();
        // A channel without an input falls back to its own position, so channel 6 without one is
        // treated as if it had input 6.
        const auto source = ch.noInput.load() ? c : (input < 0 ? c : input);
        const auto width = ch.outWidth.load();
        // Width 2 forces a pair and width 0 follows the channel; other widths give a single
        // output.
        const auto stereo = width == 2 || (width == 0 && ch.stereo.load());
        // A pair must start on an even index, so clearing the lowest bit turns source 7 into 6 and
        // the pair covers 6 and 7.
        const auto output = stereo ? (source & ~1) : source;
        const auto lastOutput = output + (stereo ? 1 : 0);

        // The whole width has to fit the device. With 8 outputs a pair at 6 ends on 7 and is kept;
        // with 7 outputs it does not fit, and the channel gets -1, no direct output, rather than
        // half a pair.
        ch.directOut.store (source >= 0 && lastOutput < deviceOutputs ? output : -1);
        ch.directOutPre.store (true);
        ch.toMain.store (false);
    }

    engine.main.outLeft.store (-1);
    engine.main.outRight.store (-1);

    // Called after the last routing write, so that what is remembered for the device is the
    // finished one-to-one layout.
    host.rememberDeviceRouting();
    host.refreshStrips();
    banner.show (RouteBanner::good, "Outputs back to 1 to 1",
                 "Each channel goes back out of the output with its input's number, before the fader. "
                 "Main L/R goes nowhere.",
                 {}, 6);
}

} // namespace tarvik
