#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvik
{

class MixerActions;
class PluginChain;
struct PluginSlot;

/** One row of a strip's plug-in list: the plug-in in its slot with an
    on/off light, its latency and a side-chain badge; the first free row
    offers "+ Insert"; the rows below list what this strip feeds by
    side-chain; when the strip cannot show the whole chain, its last shown
    row tells how many plug-ins are hidden. Rows can be dragged onto other
    rows (of any strip) to move or, with Alt, copy a plug-in.

    A row changes nothing in the engine: clicks, drops and menus go to
    MixerActions; it is redrawn from the chain when its strip calls refresh.
    Owned by its strip (ten per strip, one per slot index); the actions
    outlive it. Message thread only. */
class InsertSlotView : public juce::Component,
                       public juce::SettableTooltipClient,
                       public juce::DragAndDropTarget
{
public:
    enum State
    {
        blank = 0,
        empty = 1,
        loaded = 2,
        keyFeed = 3,
        overflow = 4
    };

    /** The start of every slot drag description, "insert:<target>:<slot>". */
    static constexpr const char* dragPrefix = "insert:";

    /** The drag description of a slot, for example "insert:1002:3". */
    static juce::String dragDescription (int target, int slot);

    /** target a TargetId, slot 0..9; actions not owned (may be null). */
    InsertSlotView (int target, int slot, MixerActions* actions);
    ~InsertSlotView() override;

    /** Shows the slot as the chain holds it now (its rate turns latency into
        milliseconds). A slot that is gone leaves the row as it was. */
    void refresh (const PluginChain& chain, double sampleRate);
    /** The same for each row of a strip in turn: the side-chain users that
        the rows after the chain list are asked of the actions once, by the
        first row that shows one, and kept in users for the rows after it. */
    void refresh (const PluginChain& chain, double sampleRate, std::optional<juce::StringArray>& users);

    /** Stores what the row shows and repaints; does nothing when nothing
        visible changed (latency within 0.05 ms). A blank row lets clicks
        through to the strip. */
    void setDisplay (int state, const juce::String& name, juce::Colour colour, bool off, bool problem, double latencyMs);

    /** How many rows the strip shows (6..10); set by the strip's layout. */
    int shownSlots = 1000;

    int getTarget() const noexcept { return target; }
    int getSlot() const noexcept { return slot; }
    int getState() const noexcept { return state; }
    const juce::String& getName() const noexcept { return name; }
    juce::Colour getLightColour() const noexcept { return colour; }
    bool isOff() const noexcept { return off; }
    bool hasProblem() const noexcept { return problem; }
    double getLatencyMs() const noexcept { return latencyMs; }
    bool isSideChainShown() const noexcept { return scShown; }
    bool isSideChainActive() const noexcept { return scActive; }
    int getKeyFeedIndex() const noexcept { return keyFeedIndex; }

    /** How many repaints the row has asked for (tests and benchmarks). */
    int getRepaintRequests() const noexcept { return repaintRequests; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void refreshLoaded (const PluginChain& chain, double sampleRate);
    void requestRepaint();
    void paintEmpty (juce::Graphics&, juce::Rectangle<float> row);
    void paintOverflow (juce::Graphics&, juce::Rectangle<float> row, float v, float a);
    void paintKeyFeed (juce::Graphics&, juce::Rectangle<float> row, float v, float a);
    void paintLoaded (juce::Graphics&, juce::Rectangle<float> row, float v, float a);

    const int target;
    const int slot;
    MixerActions* const actions;

    int state = blank;
    juce::String name;
    juce::Colour colour;
    bool off = false;
    bool problem = false;
    bool hover = false;
    bool dragOver = false;
    bool dragging = false;
    double latencyMs = 0.0;
    bool scShown = false;
    bool scActive = false;
    int keyFeedIndex = -1;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InsertSlotView)
};

/** The sentence for an AutoBypassReason (1..5); empty for any other. */
juce::String autoBypassText (int reason);

/** Whether the slot's plug-in is one of the maker's own (green light). */
bool isMakerPlugin (const PluginSlot& slot);

} // namespace tarvik
