#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The one way the mixer views (channel strips, bus strips, insert slots, the
    master panel, the routing panel) ask the application for anything beyond
    their own strip: selection, gang moves, menus and plug-in slot actions.
    A view writes its own channel's or bus's value into the engine first and
    then calls the matching operation so the rest of the selection follows.
    Implemented by the window's MixerCommands, which the main component
    makes before every view and which outlives them; views keep a plain
    pointer or reference. Message thread only.

    Arguments: channel 0..127; bus 0..7 (the bus input and output menus take
    -1 for Main L/R); target a TargetId; slot 0..9; modifier flags the raw
    juce::ModifierKeys flags (below); anchor the component a menu opens next
    to. */
class MixerActions
{
public:
    /** Modifier flags as the views pass them (juce::ModifierKeys' raw flags). */
    static constexpr int shiftFlag = 1;
    static constexpr int commandFlag = 2;
    static constexpr int altFlag = 4;

    /** Channel switches (ChannelFlag). */
    static constexpr int muteFlag = 0;
    static constexpr int soloFlag = 1;
    static constexpr int armFlag = 2;

    /** Bus switches. */
    static constexpr int busPluginsOff = 0;
    static constexpr int busMute = 1;

    virtual ~MixerActions() = default;

    // 1..7: channel selection, menu, chains, gang moves, mix target.
    virtual void selectChannel (int channel, int modifierFlags) = 0;
    virtual bool isChannelSelected (int channel) = 0;
    virtual void showChannelMenu (int channel, juce::Component* anchor) = 0;
    virtual void chainsChanged (int target) = 0;
    virtual void channelFaderMoved (int channel, float deltaDb) = 0;
    virtual void channelToggled (int channel, int which, bool on) = 0;
    virtual int getMixTarget() = 0;

    // 8..14: plug-in slots.
    virtual void slotClicked (int target, int slot, juce::Component* anchor, bool rightClick) = 0;
    virtual void toggleBypass (int target, int slot) = 0;
    virtual void movePlugin (int fromTarget, int fromSlot, int toTarget, int toSlot, bool copy) = 0;
    virtual void showSidechainPicker (int target, int slot, juce::Rectangle<int> screenArea);
    /** The "SC → ..." lines of plug-ins elsewhere that this target keys; none by default. */
    virtual juce::StringArray getSidechainUsers (int target);
    virtual void openSidechainUser (int target, int index);
    virtual void showChainOverflowMenu (int target, int firstHiddenSlot, juce::Component* anchor);

    // 15..21: buses.
    virtual void showBusMenu (int bus, juce::Component* anchor) = 0;
    virtual void showVocalFocusMenu (int channel, juce::Component* anchor) = 0;
    virtual void showBusOutputMenu (int bus, juce::Component* anchor) = 0;
    virtual void selectBus (int bus, int modifierFlags) = 0;
    virtual bool isBusSelected (int bus) = 0;
    virtual void busFaderMoved (int bus, float deltaDb) = 0;
    virtual void busToggled (int bus, int which) = 0;

    // 22..25: layout and routing menus.
    virtual void makeStereo (int channel) = 0;
    virtual void showChannelOutputMenu (int channel, juce::Component* anchor) = 0;
    virtual void showChannelInputMenu (int channel, juce::Component* anchor) = 0;
    virtual void showBusInputMenu (int bus, juce::Component* anchor);
};

} // namespace tarvik
