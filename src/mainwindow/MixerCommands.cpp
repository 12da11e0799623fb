// The mixer actions, each passed on to the controller that owns it.
#include "mainwindow/MixerCommands.h"

#include "mainwindow/Buses.h"
#include "mainwindow/Channels.h"
#include "mainwindow/GangEdits.h"
#include "mainwindow/PluginWindows.h"
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/SessionCommands.h"
#include "mainwindow/SlotCommands.h"
#include "mainwindow/StripArea.h"
#include "mainwindow/StripSelection.h"
#include "views/MasterPanel.h"

namespace tarvik
{

// Until connect is called the link stays empty, which is what lets views call any action while
// they are being made.
MixerCommands::MixerCommands (AudioEngine& engineToUse) : engine (engineToUse) {}

// The struct holds references, which can't be reassigned, so emplace builds it anew. A second
// connect simply replaces the first link.
void MixerCommands::connect (const Controllers& controllers) { to.emplace (controllers); }
// Drops the references only; the controllers themselves are not touched.
void MixerCommands::disconnect() { to.reset(); }

//==============================================================================
// The strips' clicks and edits. Both selection tests run for every strip on
// every repaint.
void MixerCommands::selectChannel (int channel, int modifierFlags)
{
    if (to)
        to->selection.selectChannel (channel, modifierFlags);
}

// Without a link the test stops at the empty optional and answers false, so strips painted early
// or late show as not selected.
bool MixerCommands::isChannelSelected (int channel) { return to && to->selection.isChannelSelected (channel); }
bool MixerCommands::isBusSelected (int bus) { return to && to->selection.isBusSelected (bus); }

void MixerCommands::selectBus (int bus, int modifierFlags)
{
    if (to)
        to->selection.selectBus (bus, modifierFlags);
}

// What is passed on is the step in dB, not the fader's new position.
void MixerCommands::channelFaderMoved (int channel, float deltaDb)
{
    if (to)
        to->gang.channelFaderMoved (channel, deltaDb);
}

void MixerCommands::channelToggled (int channel, int which, bool on)
{
    if (to)
        to->gang.channelToggled (channel, which, on);
}

void MixerCommands::busFaderMoved (int bus, float deltaDb)
{
    if (to)
        to->gang.busFaderMoved (bus, deltaDb);
}

// Unlike channelToggled, this passes no new state, only which switch of the bus was used.
void MixerCommands::busToggled (int bus, int which)
{
    if (to)
        to->gang.busToggled (bus, which);
}

int MixerCommands::getMixTarget() { return to ? to->strips.getMixTarget() : -1; }

// The target is ignored: whichever chain changed, the session counts one change and the master
// panel's list is rebuilt, even if the change was on a channel's chain.
void MixerCommands::chainsChanged (int)
{
    if (! to)
        return;

    to->sessions.noteSessionChange();
    to->masterPanel.refreshChainList();
}

//==============================================================================
// The channel and bus menus.
void MixerCommands::showChannelMenu (int channel, juce::Component* anchor)
{
    if (to)
        to->channels.showChannelMenu (channel, anchor);
}

void MixerCommands::showVocalFocusMenu (int channel, juce::Component* anchor)
{
    if (to)
        to->channels.showVocalFocusMenu (channel, anchor);
}

void MixerCommands::makeStereo (int channel)
{
    if (to)
        to->channels.makeStereo (channel);
}

void MixerCommands::showBusMenu (int bus, juce::Component* anchor)
{
    if (to)
        to->buses.showBusMenu (bus, anchor);
}

//==============================================================================
// The insert slots.
void MixerCommands::slotClicked (int target, int slot, juce::Component* anchor, bool rightClick)
{
    if (to)
        to->slots.slotClicked (target, slot, anchor, rightClick);
}

void MixerCommands::toggleBypass (int target, int slot)
{
    if (to)
        to->slots.toggleBypass (target, slot);
}

void MixerCommands::movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy)
{
    if (to)
        to->slots.movePlugin (fromTarget, fromSlot, toTarget, toSlot, copy);
}

// The one question here that doesn't look at the link: the lookup is static and needs only the
// engine, which is there from construction. Routing it through the slot commands would give the
// master panel an empty list while it is made.
juce::StringArray MixerCommands::getSidechainUsers (int target)
{
    return SlotCommands::getSidechainUsers (engine, target);
}

void MixerCommands::openSidechainUser (int target, int index)
{
    if (to)
        to->slots.openSidechainUser (target, index);
}

void MixerCommands::showChainOverflowMenu (int target, int firstHiddenSlot, juce::Component* anchor)
{
    if (to)
        to->slots.showChainOverflowMenu (target, firstHiddenSlot, anchor);
}

// This goes to the plug-in windows, while the other slot actions go to the slot commands. The area
// is a plain rectangle instead of an anchor component, so nothing here depends on a component
// staying alive.
void MixerCommands::showSidechainPicker (int target, int slot, juce::Rectangle<int> area)
{
    if (to)
        to->pluginWindows.showSidechainPicker (target, slot, area);
}

//==============================================================================
// The routing menus of the strips and the master panel (-1: Main L/R).
void MixerCommands::showChannelInputMenu (int channel, juce::Component* anchor)
{
    if (to)
        to->routing.showChannelInputMenu (channel, anchor);
}

void MixerCommands::showChannelOutputMenu (int channel, juce::Component* anchor)
{
    if (to)
        to->routing.showChannelOutputMenu (channel, anchor);
}

void MixerCommands::showBusInputMenu (int bus, juce::Component* anchor)
{
    if (to)
        to->routing.showBusInputMenu (bus, anchor);
}

// The bus number is passed on unchecked, -1 included, so the routing commands must accept it as
// Main L/R.
void MixerCommands::showBusOutputMenu (int bus, juce::Component* anchor)
{
    if (to)
        to->routing.showBusOutputMenu (bus, anchor);
}

} // namespace tarvik
