// The bus and group commands: the bus menu and its answers, renaming a bus,
// the "Add a mix" menu, the new group and a mix added from the audio I/O page.
#include "mainwindow/Buses.h"

#include "engine/AudioEngine.h"
#include "mainwindow/ChainPresetCommands.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RouteBanner.h"
#include "telemetry/Session.h"
#include "views/ChannelStripView.h"
#include "views/LevelLaws.h"

#include <algorithm>

namespace tarvik
{
namespace
{
// Shows the bus menus and dialogs and turns their answers into edits of the engine's bus records.
// Menus and dialogs answer later: a show method captures the bus or channels with a weak reference
// to this object, and a second method checks the answer before it edits anything. Switches such as
// stereo are stored straight into the bus record, while adding, removing and grouping go through
// the engine's mixer. After an edit the host is told what to redraw: a refresh for changed values,
// a rebuild when strips come or change kind. Removing a bus takes its undo snapshot before the
// first change.
constexpr int groupBannerSeconds = 6;
constexpr const char* removedBusDetail = "Undo brings back the mix, its sends and its plug-ins.";

// The text is joined without a separator, so what must bring its own leading space: " buses." ends
// the sentence as "room for 8 buses." when there are 8.
juce::String roomText (const char* what)
{
    return "Orvel Rack has room for " + juce::String (engine::numBuses) + what;
}

// Tests the range only, so that -1 or a stale index never reaches the bus array. Whether the bus
// is in use is a separate test, made by the callers that need it.
bool validBus (int bus)
{
    return bus >= 0 && bus < engine::numBuses;
}
} // namespace

Buses::Buses (Host& hostToUse, AudioEngine& engineToUse, RouteBanner& bannerToUse, ChainPresetCommands& presetsToUse,
             PluginWindows& windows)
    : host (hostToUse), engine (engineToUse), banner (bannerToUse), chainPresets (presetsToUse), pluginWindows (windows)
{
}

//==============================================================================
juce::String Buses::busInputText (int bus) const
{
    const auto& b = *engine.buses[bus];
    const auto input = b.input.load();

    // -2 must be tested before the general negative case below, or a bus fed by the sends would
    // read "None".
    if (input == -2)
        return "the channels' sends";

    if (input < 0)
        return "None";

    // The stored input is an index into the device's channels; the labels turn it into the number
    // shown to the user.
    auto text = "Input " + juce::String (engine.deviceLabels().getPhysicalInputNumber (input));

    // A stereo bus takes its stored input and the next one. The second number is looked up as
    // well, not counted on from the first, so the text follows the device's own numbering.
    if (b.stereo.load())
        text << "-" << engine.deviceLabels().getPhysicalInputNumber (input + 1);

    return text;
}

void Buses::showBusMenu (int bus, juce::Component* anchor)
{
    // The range test comes first because the second half indexes the array with bus.
    if (! validBus (bus) || ! engine.buses[bus]->inUse.load())
        return;

    const auto& b = *engine.buses[bus];
    const auto ganged = host.getGangedBuses (bus);
    const auto n = (int) ganged.size();
    std::vector<int> targets;

    // Chain presets address channels and buses by one target id, so bus g becomes busTargetBase +
    // g. The list is made now: a selection changed while the menu is open does not move where a
    // preset loads.
    for (const auto g : ganged)
        targets.push_back (engine::busTargetBase + g);

    const auto isGroup = b.group.load();

    juce::PopupMenu menu;
    menu.addSectionHeader (n == 1 ? b.name : juce::String (n) + " buses selected (they move together)");
    menu.addItem (busShowSends, "Show sends on faders", true, host.getMixTarget() == bus);
    menu.addItem (busInput, "Input: " + busInputText (bus) + "...");
    menu.addItem (busOutput, "Output: " + outputLabel (engine, b.outLeft.load(), b.outRight.load(), b.stereo.load()) + "...");
    menu.addItem (busRename, "Rename...");
    menu.addItem (busGroup, "Group (feeds Main L/R; channels go into it)", true, isGroup);
    // A group cannot be switched between mono and stereo here: makeGroupFromDialog makes its buses
    // stereo.
    menu.addItem (busStereo, "Stereo", ! isGroup, b.stereo.load());
    menu.addItem (busPreFader, "Pre-fader sends (monitors)", true, b.preFader.load());
    menu.addItem (busSelectAll, "Select all buses   (Cmd/Ctrl + A)");

    menu.addSeparator();
    menu.addSectionHeader ("Plugins");
    // The item ids in the submenu are positions in this returned list, so the same list has to
    // travel with the callback until the answer comes.
    auto presets = chainPresets.addChainPresetMenu (menu, engine::busTargetBase + bus, n == 1 ? b.name : juce::String (n) + " buses");

    menu.addSeparator();
    menu.addItem (busRemove, "Remove bus");

    // The menu answers after this method has returned, when this object or the anchor may be gone.
    // A lost object drops the answer; a lost anchor arrives as null.
    juce::WeakReference<Buses> safeThis (this);
    juce::Component::SafePointer<juce::Component> safeAnchor (anchor);
    auto onResult = [safeThis, safeAnchor, bus, presets = std::move (presets), targets] (int result) {
        if (safeThis != nullptr)
            safeThis->handleBusMenuResult (result, bus, safeAnchor.getComponent(), presets, targets);
    };

    host.showCommandMenu (std::move (menu), anchor, std::move (onResult));
}

void Buses::handleBusMenuResult (int itemId, int bus, juce::Component* anchor,
                                         const std::vector<chainpresets::Preset>& presets, const std::vector<int>& targets)
{
    // 0 means the menu was dismissed. The preset handler is asked next and returns true for an id
    // it has dealt with, so its ids must stay apart from BusMenuItem's. The range test can come
    // last because presets use targets, not bus.
    if (itemId == 0 || chainPresets.handleChainPresetChoice (itemId, presets, targets) || ! validBus (bus))
        return;

    auto& b = *engine.buses[bus];

    // Changes no field of the bus, so it leaves before the refresh at the end.
    if (itemId == busSelectAll)
    {
        host.selectAllBuses();
        return;
    }

    // The input and output menus opened below still need a place when the anchor has gone.
    juce::Component* at = anchor != nullptr ? anchor : host.window();

    switch (itemId)
    {
        // Works as a toggle: choosing it on the bus whose sends are already on the faders passes
        // -1, which puts them back on Main.
        case busShowSends: host.setMixTarget (host.getMixTarget() == bus ? -1 : bus); break;
        case busRename: showRenameBusDialog (bus); break;

        case busStereo:
            b.stereo.store (! b.stereo.load());

            // A mono bus keeps its left output only. Switching to stereo again does not bring the
            // old right output back: it stays at -1 until one is chosen.
            if (! b.stereo.load())
                b.outRight.store (-1);

            break;

        case busPreFader: b.preFader.store (! b.preFader.load()); break;
        case busOutput: host.showBusOutputMenu (bus, at); break;
        case busInput: host.showBusInputMenu (bus, at); break;

        case busGroup:
            // The group switch goes through the mixer instead of being stored here like the
            // switches above, and the strips are rebuilt because a group's strip is another kind.
            engine.mixer().setBusIsGroup (bus, ! b.group.load());
            host.rebuildStrips();
            break;

        case busRemove: removeBus (bus); break;
        default: break;
    }

    host.refreshStrips();
}

void Buses::removeBus (int bus)
{
    // Tested on each run, as the call repeated by readyForSnapshot may come after the bus has
    // gone.
    if (! validBus (bus) || ! engine.buses[bus]->inUse.load())
        return;

    // The snapshot takes the sandboxed plug-ins' states as read off this
    // thread just before.
    if (! host.readyForSnapshot ([this, bus] { removeBus (bus); }))
        return;

    // Copied before the removal, because the banner needs the name after the bus is gone.
    const auto name = engine.buses[bus]->name;
    // Must be taken before the windows, the mix target and the bus are touched, since Undo returns
    // to exactly this state.
    auto snapshot = engine.session().createSessionTree();

    // The message thread is the chain's only writer: it reads the slots without the lock.
    auto& chain = engine.buses[bus]->chain;

    // The windows are closed while their slots are still in the chain, before removeBus takes the
    // bus away.
    for (int i = 0; i < chain.getNumSlots(); ++i)
        pluginWindows.closePluginWindow (chain.getSlot (i));

    // Done before the removal so that the faders are never left showing sends to a bus that is
    // gone.
    if (host.getMixTarget() == bus)
        host.setMixTarget (-1);

    engine.mixer().removeBus (bus);
    host.showUndoBanner ("Removed " + name, removedBusDetail, std::move (snapshot));
}

//==============================================================================
void Buses::showRenameBusDialog (int bus)
{
    if (! validBus (bus))
        return;

    juce::WeakReference<Buses> safeThis (this);
    host.dialogs().askLabelledText ("Rename bus", {}, "name", {}, engine.buses[bus]->name, "Rename", "Cancel",
                              [safeThis, bus] (int result, const juce::String& text) {
                                  if (safeThis != nullptr)
                                      safeThis->renameBusFromDialog (result, bus, text);
                              });
}

void Buses::renameBusFromDialog (int result, int bus, const juce::String& text)
{
    // Trimmed before the empty test, so a name of spaces alone counts as empty and leaves the old
    // one.
    const auto name = text.trim();

    if (result != 1 || ! validBus (bus) || name.isEmpty())
        return;

    engine.buses[bus]->name = name;
    // The layout stays the same after a rename: the strips only need a refresh, while the mix
    // selector is built again.
    host.rebuildMixSelector();
    host.refreshStrips();
}

//==============================================================================
void Buses::showAddMixMenu (juce::Component* anchor)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Add a mix");
    menu.addItem (addWedge, "Mono wedge (pre-fader)");
    menu.addItem (addInEar, "Stereo in-ear (pre-fader)");
    menu.addItem (addLivestream, "Stereo livestream (post-fader)");
    menu.addItem (addEffectsReturn, "Stereo effects return (post-fader)");
    menu.addSeparator();
    menu.addSectionHeader ("Add a group (as in Orvel Sendra)");
    menu.addItem (addGroup, "Group: channels go into it, it goes into Main L/R...");

    juce::WeakReference<Buses> safeThis (this);
    auto onResult = [safeThis] (int result) {
        if (safeThis != nullptr)
            safeThis->addMixFromMenu (result);
    };

    host.showCommandMenu (std::move (menu), anchor, std::move (onResult));
}

void Buses::addMixFromMenu (int itemId)
{
    // A group needs a name and channels first, so it goes through its own dialog and leaves before
    // the range test for the mixes.
    if (itemId == addGroup)
    {
        std::vector<int> channels;

        // One selected channel is not taken as a wish to group it: the list then stays empty.
        // Channels without a strip are left out, so two selected channels can still give a list of
        // one.
        if (host.channelSelection().size() >= 2)
            for (const auto c : host.channelSelection())
                if (host.findChannelStrip (c) != nullptr)
                    channels.push_back (c);

        showNewGroupDialog (channels);
        return;
    }

    // Also catches 0, a dismissed menu, and keeps the index into prefixes within its four entries.
    if (itemId < addWedge || itemId > addEffectsReturn)
        return;

    // The order must follow AddMixItem from addWedge on: addLivestream is 3, so 3 - 1 = 2 picks
    // "Livestream".
    static const char* const prefixes[] = { "Wedge", "IEM", "Livestream", "FX" };
    const juce::String prefix = prefixes[itemId - addWedge];
    int same = 0;

    // The new number is one more than the buses in use whose names start with the prefix: with
    // "Wedge 1" and "Wedge 2" the next is "Wedge 3". A bus renamed to something else no longer
    // counts.
    for (const auto b : engine.mixer().getActiveBuses())
        same += engine.buses[b]->name.startsWith (prefix) ? 1 : 0;

    // Only the wedge is mono; the wedge and the in-ear mix, both for performers, take their sends
    // before the fader.
    const auto stereo = itemId != addWedge;
    const auto preFader = itemId == addWedge || itemId == addInEar;
    const auto bus = engine.mixer().addBus (prefix + " " + juce::String (same + 1), stereo, preFader);

    // A negative index means that no bus was free; nothing has been changed yet.
    if (bus < 0)
    {
        host.dialogs().showMessage ("No more buses", roomText (" buses."));
        return;
    }

    orvel::telemetry::Session::countFeature ("bus_add");
    // The strips are rebuilt first, so the new bus has its strip before the faders turn to it and
    // the scroller moves there. The output menu opens last, to let the user route the mix at once.
    host.rebuildStrips();
    host.setMixTarget (bus);
    host.scrollStripsToRightEnd();
    host.showBusOutputMenu (bus, host.addBusAnchor());
}

//==============================================================================
void Buses::showNewGroupDialog (const std::vector<int>& channels)
{
    orvel::telemetry::Session::countFeature ("group_new");

    int groups = 0;

    for (const auto b : engine.mixer().getActiveBuses())
        groups += engine.mixer().isGroupBus (b) ? 1 : 0;

    auto name = "Group " + juce::String (groups + 1);

    // all_of is true for an empty list, so without this test a group made with no channels would
    // be called "Vocals".
    if (! channels.empty())
    {
        const auto all = [this, &channels] (auto test) {
            return std::all_of (channels.begin(), channels.end(),
                                [this, &test] (int c) { return test (engine.channels[c]->effectiveRole.load()); });
        };

        // Lead and voice may be mixed and still give "Vocals"; "Band" needs instruments only. Any
        // other mix of roles keeps the numbered name.
        if (all ([] (int role) { return role == roleLead || role == roleVoice; }))
            name = "Vocals";
        else if (all ([] (int role) { return role == roleInstrument; }))
            name = "Band";
    }

    const auto n = (int) channels.size();
    const auto text = channels.empty()
                          ? juce::String ("A group sums channels and feeds Main L/R, with its own fader and plugins. "
                                          "Send channels to it from their output chip.")
                          : juce::String (n) + (n == 1 ? " channel goes" : " channels go")
                                + " into it, and it goes into Main L/R.";

    juce::WeakReference<Buses> safeThis (this);
    // The channels are copied into the callback, because the reference passed in may not last
    // until the answer.
    host.dialogs().askLabelledText ("New group", text, "name", "Name", name, "Make group", "Cancel",
                              [safeThis, channels] (int result, const juce::String& typed) {
                                  if (safeThis != nullptr)
                                      safeThis->makeGroupFromDialog (result, typed, channels);
                              });
}

void Buses::makeGroupFromDialog (int result, const juce::String& typedName, const std::vector<int>& channels)
{
    if (result != 1)
        return;

    auto name = typedName.trim();

    if (name.isEmpty())
        name = "Group";

    // Made as a stereo, post-fader bus first and turned into a group below, once there is a valid
    // index.
    const auto bus = engine.mixer().addBus (name, true, false);

    if (bus < 0)
    {
        host.dialogs().showMessage ("No more buses", roomText (" buses and groups."));
        return;
    }

    engine.mixer().setBusIsGroup (bus, true);

    for (const auto c : channels)
    {
        // The indices were gathered before the dialog opened; one outside the channel array is
        // skipped.
        if (c < 0 || c >= engine::numChannels)
            continue;

        // The channel's switch to Main is turned on and its group set to the new bus. There is one
        // group field, so an earlier group is replaced.
        engine.channels[c]->toMain.store (true);
        engine.channels[c]->group.store (bus);
    }

    host.rebuildStrips();
    host.refreshStrips();
    host.scrollStripsToRightEnd();

    const auto detail = channels.empty() ? juce::String ("Send channels to it from their output chip (at the bottom of each strip).")
                                         : juce::String ((int) channels.size()) + " channels go into it; it goes into Main L/R.";
    banner.show (RouteBanner::good, "Group \"" + name + "\" made", detail, {}, groupBannerSeconds);
}

} // namespace tarvik
