// The channel strips' input and output menus. Both act on the clicked
// channel or, when it is one of several selected, on the whole selection,
// so a block of channels is patched in one step; the channels are fixed
// when the menu opens.
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/RouteBanner.h"

#include "engine/AudioEngine.h"
#include "routing/EngineRouting.h"

#include <algorithm>

namespace tarvik
{

namespace
{
// The middle dot is a two-byte UTF-8 sequence, so the text goes through CharPointer_UTF8; a plain
// char literal handed to juce::String is expected to be ASCII.
const juce::String suffixSeparator (juce::CharPointer_UTF8 ("   \xc2\xb7  "));

// The count is clamped to numChannels before the comparison, so an index that passes can also be
// used on engine.channels. Both menus rely on this before they dereference the clicked channel.
bool isChannelInUse (const AudioEngine& engine, int channel)
{
    return channel >= 0 && channel < juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());
}

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

/** "   ·  also on " + the other channels that hear the input, or empty. A
    channel on its own input that still has its default name says nothing
    the input's number does not. */
juce::String alsoOnSuffix (const AudioEngine& engine, const std::vector<int>& chosen, int input)
{
    juce::StringArray names;
    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *engine.channels[c];

        // The mixer is asked which input the channel hears because channel.input is negative on
        // Automatic and could never equal a menu row. Chosen channels are left out since the menu
        // is about them.
        if (contains (chosen, c) || channel.hidden.load() || engine.mixer().channelInputIndex (c) != input)
            continue;

        // For example, c = 3 on Automatic and still called "Input 4" is skipped, while the same
        // channel renamed "Vocals" is listed. One set to an input by hand is listed under any
        // name.
        if (channel.input.load() < 0 && channel.name == "Input " + juce::String (c + 1))
            continue;

        names.add (channel.name);
    }

    return names.isEmpty() ? juce::String() : suffixSeparator + "also on " + names.joinIntoString (", ");
}
} // namespace

//==============================================================================
void RoutingCommands::showChannelInputMenu (int channel, juce::Component* anchor)
{
    if (! isChannelInUse (engine, channel))
        return;

    const auto chosen = host.commandChannels (channel);
    const auto several = chosen.size() > 1;
    const auto& ch = *engine.channels[channel];
    // The clicked channel alone decides between single inputs and pairs. When it is stereo, each
    // chosen channel, mono or not, is later given the first input of the picked pair.
    const auto stereo = ch.stereo.load();
    const auto inputs = juce::jlimit (0, engine::numChannels, engine.numInputs.load());

    // A row is ticked only when all the chosen channels agree on it, so a mixed selection can open
    // with no tick at all.
    const auto every = [this, &chosen] (auto test) {
        return std::all_of (chosen.begin(), chosen.end(), [this, &test] (int c) { return test (*engine.channels[c]); });
    };
    // noInput has to be tested too: choosing None leaves the input number as it was, so a silenced
    // channel can still hold -1 and would otherwise tick both Automatic and None.
    const auto automatic = every ([] (const EngineChannel& c) { return c.input.load() < 0 && ! c.noInput.load(); });
    const auto none = every ([] (const EngineChannel& c) { return c.noInput.load(); });

    juce::PopupMenu menu;
    menu.addSectionHeader (several ? "Input for " + juce::String ((int) chosen.size()) + " selected channels"
                                   : "Input for " + ch.name + (stereo ? " (stereo)" : ""));
    menu.addItem (channelAutomaticItem,
                  several ? juce::String ("Automatic (each channel uses its own input)")
                          : "Automatic (Input " +
                                juce::String (engine.deviceLabels().getPhysicalInputNumber (channel)) + ")",
                  true, automatic);
    menu.addItem (channelNoInputItem,
                  several ? "None (these channels hear nothing)" : "None (this channel hears nothing)", true, none);
    menu.addSeparator();
    menu.addSectionHeader (stereo ? "Choose an input pair" : "Choose an input");

    const auto labels = engine.deviceLabels().getInputLabels();
    const auto step = stereo ? 2 : 1;

    // The bound keeps the second half of a pair inside the range. With 5 inputs and step 2 the
    // rows start at 0 and 2; i = 4 fails 5 < 5, so the odd last input is not offered as half a
    // pair.
    for (int i = 0; i + step - 1 < inputs; i += step)
    {
        const auto label = stereo ? "Inputs " + juce::String (engine.deviceLabels().getPhysicalInputNumber (i)) + "-"
                                        + juce::String (engine.deviceLabels().getPhysicalInputNumber (i + 1))
                                  : labels[i];
        // This compares the stored number, not the input actually heard, so a channel on Automatic
        // ticks the Automatic row and none of these.
        const auto ticked = every ([i] (const EngineChannel& c) { return c.input.load() == i && ! c.noInput.load(); });
        // The id carries the zero-based index of the input, or of the pair's first input, and
        // applyChannelInputChoice subtracts the base to get it back. Pair rows therefore leave
        // gaps: base, base + 2, base + 4.
        menu.addItem (routingPortItemBase + i, label + alsoOnSuffix (engine, chosen, i), true, ticked);
    }

    // The answer arrives after this function has returned, when this object may be gone, hence the
    // weak reference. The list is captured by value because the local one no longer exists by
    // then.
    juce::WeakReference<RoutingCommands> self (this);
    host.showMenu (std::move (menu), anchor, [self, chosen] (int result) {
        if (self != nullptr)
            self->applyChannelInputChoice (chosen, result);
    });
}

void RoutingCommands::applyChannelInputChoice (const std::vector<int>& chosen, int itemId)
{
    // The 0 is only a starting value. The None row leaves it unchanged, but that branch of the
    // loop skips the store, so it never reaches a channel.
    int input = 0;

    if (itemId == channelAutomaticItem)
        input = -1;
    else if (itemId >= routingPortItemBase && itemId < routingPortItemBase + engine::numChannels)
        input = itemId - routingPortItemBase;
    else if (itemId != channelNoInputItem)
        return;

    for (const auto c : chosen)
    {
        // The check is against numChannels and not the count in use, so a channel that dropped out
        // of use while the menu was open is still written.
        if (c < 0 || c >= engine::numChannels)
            continue;

        auto& channel = *engine.channels[c];

        if (itemId == channelNoInputItem)
        {
            channel.noInput.store (true); // the input number stays for later
            continue;
        }

        // The new number goes in before the channel is opened. The other way round, a reader
        // between the two stores would find the channel open on its previous input.
        channel.input.store (input);
        channel.noInput.store (false);
    }

    // These follow the loop so that they see the finished routing and run once for the whole
    // selection, not once per channel.
    engine.sendChangeMessage();
    devices.rememberDeviceRouting();
    host.refreshStrips();
}

//==============================================================================
void RoutingCommands::showChannelOutputMenu (int channel, juce::Component* anchor)
{
    if (! isChannelInUse (engine, channel))
        return;

    const auto chosen = host.commandChannels (channel);
    const auto several = chosen.size() > 1;
    const auto count = juce::String ((int) chosen.size());
    const auto& ch = *engine.channels[channel];
    const auto stereo = ch.stereo.load();
    const auto width = ch.outWidth.load();
    // outWidth 0 follows the input, 1 forces mono and 2 forces a pair. A stereo channel with width
    // 1 is thus offered single outputs, and a mono channel with width 2 is offered pairs.
    const auto pairOut = width != 0 ? width == 2 : stereo;
    const auto state = captureRoutingState (engine);
    const auto outputs = outputSlotCount (state);
    const auto toMain = ch.toMain.load();
    const auto directOut = ch.directOut.load();
    const auto chGroup = ch.group.load();
    // A stored number that no longer belongs to a group bus is read as no group. The channel then
    // ticks Main L/R instead of leaving every destination unticked.
    const auto group = engine.mixer().isGroupBus (chGroup) ? chGroup : -1;

    juce::PopupMenu menu;
    menu.addSectionHeader (several ? count + " channels go to" : ch.name + (pairOut ? " (stereo)" : "") + " goes to");
    // Ticks in this menu describe the clicked channel alone, unlike the input menu, where the
    // whole selection has to match.
    menu.addItem (channelToMainItem, "Main L/R", true, toMain && group == -1);

    for (int bus = 0; bus < engine::numBuses; ++bus)
        if (engine.mixer().isGroupBus (bus))
            menu.addItem (channelGroupItemBase + bus, engine.buses[bus]->name + "   (group, into Main L/R)", true,
                          toMain && group == bus);

    menu.addItem (channelNewGroupItem, several ? "New group from these " + count + " channels..."
                                               : juce::String ("New group from this channel..."));
    menu.addItem (channelNotInMixItem, "Not in the mix (direct out only)", true, ! toMain);
    menu.addSeparator();
    menu.addSectionHeader (several ? "Its own output (one channel at a time)"
                         : pairOut ? "Also out of its own output pair (direct out)"
                                   : "Also out of its own output (direct out)");
    menu.addItem (channelNoDirectOutItem, "No direct output", true, directOut < 0);

    // The channel's own direct out is kept out of the "now ..." text, because the tick on the row
    // already shows it.
    const auto isOwn = [channel] (const OutputSource& s) {
        return s.kind == OutputSource::directOut && s.index == channel;
    };
    const auto step = pairOut ? 2 : 1;

    for (int i = 0; i + step - 1 < outputs; i += step)
    {
        auto label = "Out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (i));

        if (pairOut)
            label << "-" << juce::String (engine.deviceLabels().getPhysicalOutputNumber (i + 1));

        juce::StringArray names;

        // Both outputs of a pair are searched, and a description found on both sides is added
        // once, so a stereo source does not appear twice in the label.
        for (int o = i; o < i + step; ++o)
            for (const auto& source : getOutputSources (state, o))
                if (! isOwn (source))
                    names.addIfNotAlreadyThere (describeOutputSource (state, source));

        if (! names.isEmpty())
            label << suffixSeparator << "now " << names.joinIntoString (" + ");

        // Port rows are greyed out for a selection, since picking one patches the clicked channel
        // only. The id holds the index of the first output, which is also what directOut is
        // compared with.
        menu.addItem (routingPortItemBase + i, label, ! several, directOut == i);
    }

    menu.addSeparator();
    menu.addSectionHeader ("Output format");
    menu.addItem (channelWidthSameItem, juce::String ("Same as the input (") + (stereo ? "stereo" : "mono") + ")", true,
                  width == 0);
    menu.addItem (channelWidthMonoItem, stereo ? "Mono (both sides summed)" : "Mono", true, width == 1);
    menu.addItem (channelWidthStereoItem,
                  stereo ? "Stereo pair" : "Stereo pair (mono in, stereo out: stereo plugins work)", true, width == 2);
    menu.addSeparator();
    menu.addItem (channelPreFaderItem, "Take it before the fader (pre-fader)", directOut >= 0,
                  ch.directOutPre.load());
    menu.addSeparator();
    menu.addItem (channelRoutingWindowItem, "Routing window (every channel and output at once)...");

    // Both are captured because they serve different choices: the clicked channel for direct outs,
    // the pre-fader toggle and the banner, the list for everything applied to the selection.
    juce::WeakReference<RoutingCommands> self (this);
    host.showMenu (std::move (menu), anchor, [self, channel, chosen] (int result) {
        if (self != nullptr)
            self->applyChannelOutputChoice (channel, chosen, result);
    });
}

void RoutingCommands::applyChannelOutputChoice (int channel, const std::vector<int>& chosen, int itemId)
{
    // This row and the new group row only open something else, so they leave before any channel is
    // touched or a change is announced.
    if (itemId == channelRoutingWindowItem)
    {
        showRoutingWindow();
        return;
    }

    if (itemId == channelNewGroupItem)
    {
        host.showNewGroupDialog (chosen);
        return;
    }

    if (channel < 0 || channel >= engine::numChannels)
        return;

    auto& ch = *engine.channels[channel];
    const auto isGroup = itemId >= channelGroupItemBase && itemId < channelGroupItemBase + engine::numBuses;
    const auto isPort = itemId >= routingPortItemBase && itemId < routingPortItemBase + routing::maxDeviceChannels;
    // The three width ids must stay consecutive and in the order same, mono, stereo: this range
    // test and the subtraction in the loop both depend on it.
    const auto isWidth = itemId >= channelWidthSameItem && itemId <= channelWidthStereoItem;

    if (isGroup && ! engine.mixer().isGroupBus (itemId - channelGroupItemBase))
        return; // the group went while the menu was open

    if (isPort)
    {
        // Direct outs are patched for the clicked channel alone.
        setOutputSource (engine, itemId - routingPortItemBase, { OutputSource::directOut, channel, 0 });
        host.refreshStrips();
        return;
    }

    // Read before the loop because setting the width can move or drop the direct out;
    // showWidthBanner needs the old value to tell.
    const auto directOutBefore = ch.directOut.load();
    // The new state is worked out once, from the clicked channel, and given to all the chosen
    // ones. If it was post-fader, the whole selection ends up pre-fader instead of each channel
    // flipping its own state.
    const auto preFader = ! ch.directOutPre.load();

    // The switch only filters ids. Group ids form a range and are let through by the default case;
    // an unknown id returns here, before a change message is sent for nothing.
    switch (itemId)
    {
        case channelToMainItem:
        case channelNotInMixItem:
        case channelNoDirectOutItem:
        case channelPreFaderItem:
        case channelWidthSameItem:
        case channelWidthMonoItem:
        case channelWidthStereoItem:
            break;
        default:
            if (! isGroup)
                return;
    }

    for (const auto c : chosen)
    {
        if (c < 0 || c >= engine::numChannels)
            continue;

        auto& record = *engine.channels[c];

        if (itemId == channelToMainItem || isGroup)
        {
            record.toMain.store (true);
            record.group.store (isGroup ? itemId - channelGroupItemBase : -1);
        }
        else if (itemId == channelNotInMixItem)
        {
            // The group number is left alone. The menu still shows this state correctly, because
            // its Main and group ticks also require toMain.
            record.toMain.store (false);
        }
        else if (itemId == channelNoDirectOutItem)
        {
            record.directOut.store (-1);
        }
        else if (itemId == channelPreFaderItem)
        {
            record.directOutPre.store (preFader);
        }
        else if (isWidth)
        {
            // The subtraction yields the width code directly: the "same" row gives 0, mono 1 and
            // stereo 2.
            engine.mixer().setOutputWidth (c, itemId - channelWidthSameItem);
        }
    }

    engine.sendChangeMessage();
    host.refreshStrips();

    if (isWidth)
        showWidthBanner (channel, directOutBefore, ch.directOut.load());
}

void RoutingCommands::showWidthBanner (int channel, int before, int after)
{
    // Nothing is shown when there was no direct out to begin with or when the width change left it
    // in place.
    if (before < 0 || after == before)
        return;

    const auto& name = engine.channels[channel]->name;

    // For example, 3 becoming 2 takes the neutral branch, since the output moved to the start of
    // its pair, while 4 becoming -1 takes this one, since the direct out was lost.
    if (after < 0)
        banner.show (RouteBanner::problem, name + " has no output pair",
                     "There's no output after " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (before))
                         + " to make a pair. Choose another output.",
                     {}, 0);
    else
        banner.show (RouteBanner::neutral, name + " now returns on a pair",
                     "Stereo outputs always use a pair starting on an odd output: "
                         + engine.deviceLabels().getOutputLabel (after, true) + ".",
                     {}, pairBannerSeconds);
}

} // namespace tarvik
