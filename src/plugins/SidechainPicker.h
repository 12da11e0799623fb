#pragma once

#include "engine/chains/KeySources.h"
#include "ui/HelpCards.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvik
{

class AudioEngine;
struct PluginSlot;

namespace sidechain
{

constexpr juce::uint32 sideChainBlue = 0xff5aa2ff; // the same in every skin
constexpr int maxSources = 4;

/** The plug-in a picker edits, held by its uid: a chain edit, a preset load
    or a phone action between two clicks can move it, put another plug-in at
    its index or take it away, so every read and write finds it again. */
class PickedSlot
{
public:
    PickedSlot (AudioEngine& engine, int target, int slot);

    /** Finds the slot again; false once it is gone. target and slot then
        name where it is now. */
    bool resolve();

    /** The slot when it is still there (resolving first), else null. */
    PluginSlot* find();

    AudioEngine& engine;
    juce::String uid;
    int target = 0;
    int slot = 0;
};

/** The list of the picker: every key source the strip can have, each with
    its tick box, and the PRE/POST and MUTE pills on ticked channels. Writes
    each change to the engine at once and follows changes made elsewhere
    every 200 ms; closes its call-out when the slot no longer takes a key.
    Owned by its Box. Message thread. */
class List final : public juce::Component,
                   private juce::Timer,
                   public juce::TooltipClient,
                   public orvelui::HelpParts
{
public:
    static constexpr int headerHeight = 20;
    static constexpr int rowHeight = 26;
    static constexpr int minWidth = 380;
    static constexpr int minHeight = 40;
    static constexpr int pollMs = 200;

    struct Row
    {
        bool header = false;
        int choice = -1; // index into the choices, -1 for a header
        int kind = 0;
    };

    List (AudioEngine& engine, int target, int slot);
    ~List() override;

    /** Reads the choices and keys again and lays out the rows. */
    void rebuild();

    const std::vector<KeySourceChoice>& getChoices() const noexcept { return choices; }
    const std::vector<int>& getKeys() const noexcept { return keys; }
    const std::vector<Row>& getRows() const noexcept { return rows; }
    PickedSlot& getPicked() noexcept { return picked; }

    /** The top of the row of choice index, or -1. */
    int rowTopOf (int choiceIndex) const;

    /** The two pills of a choice row whose top is t. */
    juce::Rectangle<int> prePillAt (int t) const { return { getWidth() - 108, t + 4, 48, 17 }; }
    juce::Rectangle<int> mutePillAt (int t) const { return { getWidth() - 54, t + 4, 48, 17 }; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    juce::String getTooltip() override;
    /** The row under the pointer, or the pill of it under the pointer: what
        the tooltip speaks of, so a help card points there. */
    juce::Rectangle<int> getHelpPartArea() const override;

    /** The timer's work: closes, rebuilds or does nothing. */
    void timerCallback() override;

private:
    /** The choice row under y (its top in rowTop), or -1. */
    int choiceAt (int y, int& rowTop) const;
    /** The index of the key whose source is the choice's code, or -1. */
    int tickedKey (const KeySourceChoice& choice) const;
    bool isAvailable (const KeySourceChoice& choice) const;
    bool showsPills (const KeySourceChoice& choice) const;
    void paintHeader (juce::Graphics&, const Row&, int top) const;
    void paintChoice (juce::Graphics&, const KeySourceChoice&, int top) const;
    void paintPill (juce::Graphics&, juce::Rectangle<int>, const juce::String& text, bool lit) const;

    PickedSlot picked;
    std::vector<KeySourceChoice> choices;
    std::vector<int> keys;
    std::vector<Row> rows;
    int shownTarget = -1;
    int hoverX = 0, hoverY = -1000;

    JUCE_DECLARE_NON_COPYABLE (List)
};

/** The picker's panel: title, a line on what it edits, the list in a
    viewport and "Clear all". Owned by its call-out box. Message thread. */
class Box final : public juce::Component,
                  private juce::ComponentListener
{
public:
    static constexpr int width = 420;
    static constexpr int maxHeight = 500;
    static constexpr int chrome = 96; // everything around the list

    Box (AudioEngine& engine, int target, int slot);
    ~Box() override;

    List& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    List list;
    juce::Viewport viewport;
    juce::TextButton clearButton { "Clear all" };

    JUCE_DECLARE_NON_COPYABLE (Box)
};

/** Opens the picker for a slot in a call-out on the desktop, pointing at a
    screen area. Nothing (null) when the slot does not take a key; else the
    call-out, which owns the box and deletes itself when dismissed. */
juce::CallOutBox* showPicker (AudioEngine& engine, int target, int slot, juce::Rectangle<int> screenArea);

} // namespace sidechain
} // namespace tarvik
