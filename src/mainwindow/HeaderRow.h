#pragma once

#include "mainwindow/MainLayout.h"
#include "views/Swatches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

class AudioEngine;

/** The header row above the strips: "MIXING FOR" and the mix selectors (Main
    L/R and each mix that is not a group), "+ Add bus", the "Faders show sends
    to ..." line, the channel-count, "Audio I/O setup…" and routing-mode
    buttons, the colour swatches, and "More" with what the row has no room for
    (HeaderRowLayout places them).

    Owns its buttons and where they went; reads the bus names from the engine
    and the mix target from its Host, and tells the Host when a selector was
    chosen or right-pressed. The main component owns it, places it and wires
    the buttons' clicks and the swatches. Message thread only. */
class HeaderRow final : public juce::Component
{
public:
    /** What the header row asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** -1: the faders control Main; 0..7: they show the sends to that bus. */
        virtual int getMixTarget() = 0;
        virtual void setMixTarget (int target) = 0;
        /** A right press on the selector of that bus. */
        virtual void showBusMenu (int bus, juce::Component* anchor) = 0;
        /** Shows the "More" menu at the anchor (the routing menus' shower). */
        virtual void showMenu (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> onResult) = 0;
        /** The row was placed anew: the legend may show the sends line now. */
        virtual void headerLaidOut() = 0;
    };

    /** The engine and the host outlive the row. */
    HeaderRow (AudioEngine& engine, Host& host);

    /** Makes the mix selectors anew from the engine's buses (a group's bus
        has none: a group that is the mix target gives it back to Main). The
        caller places the window afterwards. */
    void rebuildMixSelector();
    /** The selectors show the mix target now and the row makes room for the
        sends line. */
    void mixTargetChanged();
    /** The channel-count button's text for that many channel strips. */
    void setChannelCount (int count);
    /** The routing-mode button's long text and the one for a narrow row;
        false when they are the ones it has. */
    bool setRoutingModeTexts (const juce::String& text, const juce::String& shortText);
    /** Places the controls (after a resize, a new mix target or new texts). */
    void layOut();

    /** "Faders show sends to " and the mix, or empty while they show Main. */
    juce::String sendsText() const;
    /** Shows the menu of what the row has no room for: its mixes, "+ Add
        bus", "Audio I/O setup…" and the channel count. */
    void showHeaderMoreMenu();
    /** Where a menu of "+ Add bus" opens: the button, or "More" holding it. */
    juce::Component* addBusAnchor();
    /** The bus whose menu a press opens: a right press on a child whose
        property "bus" is 0 or more; -1 for anything else. */
    static int busMenuFor (const juce::MouseEvent& event, const juce::Component* self);

    const juce::OwnedArray<juce::TextButton>& getMixSelectorButtons() const noexcept { return mixSelectorButtons; }
    juce::TextButton& getAddBusButton() noexcept { return addBusButton; }
    juce::TextButton& getChannelCountButton() noexcept { return channelCountButton; }
    juce::TextButton& getAudioIOButton() noexcept { return audioIOButton; }
    juce::TextButton& getRoutingModeButton() noexcept { return routingModeButton; }
    Swatches& getSwatches() noexcept { return swatches; }
    /** The "More" button: what does not fit in the row. */
    juce::TextButton& getHeaderMoreButton() noexcept { return headerMoreButton; }
    /** Where the row put its controls, in its own coordinates. */
    const HeaderRowLayout& getHeaderLayout() const noexcept { return headerLayout; }

    void paint (juce::Graphics&) override;
    /** The selectors of the buses report their presses here. */
    void mouseDown (const juce::MouseEvent&) override;

private:
    void styleSelector (juce::TextButton& button);

    AudioEngine& engine;
    Host& host;
    juce::OwnedArray<juce::TextButton> mixSelectorButtons;
    juce::TextButton addBusButton { "+ Add bus" };
    juce::TextButton channelCountButton;
    juce::TextButton routingModeButton;
    juce::TextButton audioIOButton;
    juce::TextButton headerMoreButton;
    juce::String routingModeText, routingModeShortText; // the long text and the one for a narrow row
    HeaderRowLayout headerLayout;
    Swatches swatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderRow)
};

} // namespace tarvik
