// The routing menus of Main L/R and the buses: the Main card's menu, what a
// bus hears and which interface outputs it plays from. They steer away from
// conflicts: an interface input or output that a channel uses is not
// offered, and one shared with another source is marked.
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/AudioDevices.h"

#include "engine/AudioEngine.h"
#include "views/MasterPanel.h"
#include "routing/EngineRouting.h"
#include "views/LevelLaws.h"

namespace tarvik
{

namespace
{
const juce::String nowSeparator (juce::CharPointer_UTF8 ("   \xc2\xb7  "));

// The range is tested before the array is read, so an arbitrary number is accepted here. The
// functions below index directly and rely on this check having passed.
bool isMenuBus (const AudioEngine& engine, int bus)
{
    return bus == -1 || (bus >= 0 && bus < engine::numBuses && engine.buses[bus]->inUse.load());
}

// Gives Main and a numbered bus the same record type, so the menus and their answers need no
// separate code for Main. Needs a bus that isMenuBus accepted.
EngineBus& busRecord (AudioEngine& engine, int bus)
{
    return bus < 0 ? engine.main : *engine.buses[bus];
}

// A bus without a name is shown by its place counted from 1, so index 2 reads "Bus 3".
juce::String busMenuName (const AudioEngine& engine, int bus)
{
    if (bus < 0)
        return "Main L/R";

    const auto& name = engine.buses[bus]->name;
    return name.isNotEmpty() ? name : "Bus " + juce::String (bus + 1);
}

// Takes the engine's 0-based index and prints the device's own numbers. Each end is looked up
// separately, because neighbours in the engine need not be neighbours on the device.
juce::String inputPairText (const AudioEngine& engine, int first)
{
    return "Inputs " + juce::String (engine.deviceLabels().getPhysicalInputNumber (first)) + "-"
         + juce::String (engine.deviceLabels().getPhysicalInputNumber (first + 1));
}

juce::String outText (const AudioEngine& engine, int first, bool pair)
{
    auto text = "Out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (first));

    if (pair)
        text << "-" << juce::String (engine.deviceLabels().getPhysicalOutputNumber (first + 1));

    return text;
}

/** The descriptions of every source on the outputs other than those the
    filter leaves out, each once, joined by " + ". */
template <typename Skip>
juce::String othersOn (const RoutingState& state, std::initializer_list<int> outputs, Skip skip)
{
    // Equal descriptions are kept once, so a source described alike on both outputs of a pair is
    // not named twice. The result is empty when nobody else is there, which callers use as the
    // test for sharing.
    juce::StringArray names;

    for (const auto output : outputs)
        for (const auto& source : getOutputSources (state, output))
            if (! skip (source))
                names.addIfNotAlreadyThere (describeOutputSource (state, source));

    return names.joinIntoString (" + ");
}
} // namespace

//==============================================================================
void RoutingCommands::showMainLRMenu (juce::Component* anchor)
{
    // The input is a code as well as an index: -2 hears the sends, any other negative value hears
    // nothing, and 0 or more is the first input of a pair.
    const auto input = engine.main.input.load();
    const juce::String hears = input == -2 ? juce::String ("the channels sent to Main")
                             : input < 0   ? juce::String ("None")
                                           : inputPairText (engine, input);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Main L/R");
    menu.addItem (mainInputItem, "Input: " + hears + "...");
    menu.addItem (mainOutputItem,
                  "Output: " + outputLabel (engine, engine.main.outLeft.load(), engine.main.outRight.load(), true) + "...");
    // The engine stores "effects off" while the menu offers "effects on", hence the negation for
    // the tick.
    menu.addItem (mainEffectsItem, "Master effects on", true, ! engine.main.chain.fxOff.load());
    menu.addSeparator();
    menu.addItem (mainAudioIOItem, "Audio I/O setup...");
    menu.addItem (mainRoutingWindowItem, "Routing window...");

    juce::WeakReference<RoutingCommands> self (this);
    host.showMenu (std::move (menu), anchor, [self] (int result) {
        auto* component = self.get();

        if (component == nullptr)
            return;

        switch (result)
        {
            // The follow-up menu opens at the master panel's own input or output button, not at
            // the anchor of this menu.
            case mainInputItem: component->showBusInputMenu (-1, component->masterPanel.getInputButton()); break;
            case mainOutputItem: component->showBusOutputMenu (-1, component->masterPanel.getOutputButton()); break;
            case mainEffectsItem:
            {
                // Flips the flag as it is when the answer arrives, not as it was when the menu was
                // built. The panel is then refreshed, since it is not told of the change otherwise
                // here.
                auto& fxOff = component->engine.main.chain.fxOff;
                fxOff.store (! fxOff.load());
                component->masterPanel.refreshChainList();
                component->masterPanel.repaint();
                break;
            }
            case mainAudioIOItem: component->showAudioIOPage (1); break;
            case mainRoutingWindowItem: component->showRoutingWindow(); break;
            default: break;
        }
    });
}

//==============================================================================
void RoutingCommands::showBusInputMenu (int bus, juce::Component* anchor)
{
    if (! isMenuBus (engine, bus))
        return;

    const auto& record = busRecord (engine, bus);
    // Main is always handled as stereo; a bus follows its own setting. This decides whether the
    // ports are offered singly or in pairs.
    const auto pairs = bus < 0 || record.stereo.load();
    const auto current = record.input.load();
    const auto owners = engine.mixer().getInputOwners();
    // Capped at numChannels, so each offered id stays within the range that applyBusInputChoice
    // accepts.
    const auto inputs = juce::jlimit (0, engine::numChannels, engine.numInputs.load());

    juce::PopupMenu menu;
    menu.addSectionHeader (busMenuName (engine, bus) + " hears");
    menu.addItem (busSecondItem, bus < 0 ? "The channels sent to Main (mixing in Orvel Rack)"
                                         : "The channels' sends to it (as usual)",
                  true, current == -2);
    menu.addItem (busNoneItem, bus < 0 ? "None (Main is off)" : "None (quiet; its sends are kept)", true,
                  current == -1);
    menu.addSeparator();
    menu.addSectionHeader (pairs ? "Interface inputs no channel uses (pairs)" : "Interface inputs no channel uses");

    int offered = 0, used = 0;
    const auto step = pairs ? 2 : 1;
    const auto ownerOf = [&owners] (int i) { return i < owners.size() ? owners[i] : juce::String(); };
    // An input beyond the end of the owner list counts as used, so one whose owner is unknown is
    // not offered as free.
    const auto isUsed = [&owners] (int i) { return i >= owners.size() || owners[i].isNotEmpty(); };

    if (inputs > (pairs ? 1 : 0))
    {
        // The condition asks for the last input of the step, so a pair is never half outside: 5
        // inputs give the pairs 0-1 and 2-3, and input 4 is left out.
        for (int i = 0; i + step - 1 < inputs; i += step)
        {
            const auto taken = isUsed (i) || (pairs && isUsed (i + 1));

            // The current choice stays in the menu even when a channel uses it too, so the user
            // sees the tick and the conflict. Skipped entries are counted per step, so a pair adds
            // 1.
            if (taken && current != i)
            {
                ++used;
                continue;
            }

            auto label = pairs ? inputPairText (engine, i) : "Input " + juce::String (engine.deviceLabels().getPhysicalInputNumber (i));

            if (taken)
            {
                // Only one of the pair may be taken, so the second input's owner is named when the
                // first has none.
                const auto owner = ownerOf (i).isNotEmpty() ? ownerOf (i) : ownerOf (i + 1);
                label << nowSeparator << "now also " << owner << "'s";
            }

            menu.addItem (routingPortItemBase + i, label, true, current == i);
            ++offered;
        }
    }

    // The count line is disabled and only informs. When something is offered and nothing was
    // skipped, it is left out.
    if (offered > 0 && used > 0)
        menu.addItem (routingCountItem,
                      juce::String (used) + (used == 1 ? " more is used by a channel" : " more are used by channels"),
                      false);
    else if (offered == 0)
        menu.addItem (routingCountItem, "Every input is used by a channel. Set one to None, or remove one, to free it.",
                      false);

    juce::WeakReference<RoutingCommands> self (this);
    // The bus is captured by number, not as a record, so its state can be checked again when the
    // answer comes.
    host.showMenu (std::move (menu), anchor, [self, bus] (int result) {
        if (self != nullptr)
            self->applyBusInputChoice (bus, result);
    });
}

void RoutingCommands::applyBusInputChoice (int bus, int itemId)
{
    // The bus may have gone out of use while its menu was open.
    if (! isMenuBus (engine, bus))
        return;

    auto& input = busRecord (engine, bus).input;

    // Item 104 stores 4, which for a stereo bus means inputs 4 and 5. A dismissed menu (0) or the
    // count line (3) matches no branch and returns before anything is stored or announced.
    if (itemId == busNoneItem)
        input.store (-1);
    else if (itemId == busSecondItem)
        input.store (-2);
    else if (itemId >= routingPortItemBase && itemId < routingPortItemBase + engine::numChannels)
        input.store (itemId - routingPortItemBase);
    else
        return;

    // Sent only after the new input is stored, so listeners and the refreshes below read the new
    // value.
    engine.sendChangeMessage();
    devices.rememberDeviceRouting();
    host.refreshStrips();
    refreshAudioIOPage();
}

//==============================================================================
void RoutingCommands::showBusOutputMenu (int bus, juce::Component* anchor)
{
    if (! isMenuBus (engine, bus))
        return;

    const auto& record = busRecord (engine, bus);
    const auto pairs = bus < 0 || record.stereo.load();
    const auto kind = bus < 0 ? OutputSource::mainMix : OutputSource::bus;
    // One snapshot serves the whole menu, so the output count and the names of the sources on each
    // output come from the same state.
    const auto state = captureRoutingState (engine);
    const auto outputs = outputSlotCount (state);
    const auto owners = engine.mixer().getOutputOwners();
    const auto left = record.outLeft.load();
    const auto right = record.outRight.load();

    juce::PopupMenu menu;
    menu.addSectionHeader (busMenuName (engine, bus) + " goes out of");

    // Leaves the bus itself out of the "now ..." text. There is one Main, so its index is not
    // compared.
    const auto isThisBus = [kind, bus] (const OutputSource& source) {
        return source.kind == kind && (kind == OutputSource::mainMix || source.index == bus);
    };
    // As in the input menu, an output beyond the list counts as taken by a channel.
    const auto isDirectOut = [&owners] (int i) { return i >= owners.size() || owners[i].isNotEmpty(); };

    int notOffered = 0;
    const auto step = pairs ? 2 : 1;

    for (int i = 0; i + step - 1 < outputs; i += step)
    {
        auto label = outText (engine, i, pairs);
        // A pair entry names what is on either of its outputs.
        const auto others = pairs ? othersOn (state, { i, i + 1 }, isThisBus) : othersOn (state, { i }, isThisBus);

        if (others.isNotEmpty())
            label << nowSeparator << "now " << others;

        // A pair is ticked only when both sides match: left 2 and right 3 tick item 102, while
        // left 2 and right 5 tick no pair.
        const auto ticked = left == i && (! pairs || right == i + 1);

        // Only outputs used by channels are held back. One shared with another mix is still
        // offered with its "now" note, and the bus's present choice stays visible whatever else
        // uses it.
        if (! ticked && (isDirectOut (i) || (pairs && isDirectOut (i + 1))))
        {
            ++notOffered;
            continue;
        }

        menu.addItem (routingPortItemBase + i, label, true, ticked);
    }

    if (notOffered > 0)
        menu.addItem (routingCountItem,
                      juce::String (notOffered) + (notOffered == 1 ? " output is" : " outputs are")
                          + " used by channels (not offered)",
                      false);

    menu.addSeparator();
    // The left side alone decides this tick.
    menu.addItem (busNoneItem, "No output (stop sending it out)", true, left < 0);
    menu.addItem (busSecondItem, "Routing window (every output at once)...");

    juce::WeakReference<RoutingCommands> self (this);
    host.showMenu (std::move (menu), anchor, [self, bus] (int result) {
        if (self != nullptr)
            self->applyBusOutputChoice (bus, result);
    });
}

void RoutingCommands::applyBusOutputChoice (int bus, int itemId)
{
    // Handled before the bus is checked, because the window covers every output and opens even if
    // this bus has gone out of use meanwhile.
    if (itemId == busSecondItem)
    {
        showRoutingWindow();
        return;
    }

    if (! isMenuBus (engine, bus))
        return;

    auto& record = busRecord (engine, bus);
    const auto pairs = bus < 0 || record.stereo.load();
    const auto kind = bus < 0 ? OutputSource::mainMix : OutputSource::bus;
    // Main is passed on with index -1 whatever negative number came in.
    const auto index = bus < 0 ? -1 : bus;

    if (itemId == busNoneItem)
    {
        record.outLeft.store (-1);
        record.outRight.store (-1);
        engine.sendChangeMessage();
    }
    else if (itemId >= routingPortItemBase && itemId < routingPortItemBase + routing::maxDeviceChannels)
    {
        // Item 104 puts the left side (0) on output 4 and, for Main or a stereo bus, the right
        // side (1) on output 5. A mono bus is set on output 4 alone.
        const auto output = itemId - routingPortItemBase;
        setOutputSource (engine, output, { kind, index, 0 });

        if (pairs)
            setOutputSource (engine, output + 1, { kind, index, 1 });
    }
    else
    {
        // A dismissed menu, the count line or an id out of range leaves the routing and the strips
        // as they are.
        return;
    }

    host.refreshStrips();
}

} // namespace tarvik
