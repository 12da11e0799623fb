// The side-chain picker: which channels, buses and inputs drive a plug-in's
// side-chain input. The engine decides what is possible and keys the audio;
// the picker only edits the slot's list of key codes.
#include "plugins/SidechainPicker.h"

#include "engine/AudioEngine.h"
#include "ui/CallOuts.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

#include <cstdlib>

namespace tarvik::sidechain
{

namespace
{
// Design colours of the kit's palette, shown through the current skin.
constexpr juce::uint32 panelDesign = 0xff171614;
constexpr juce::uint32 textDesign = 0xffeee9e0;
constexpr juce::uint32 secondaryDesign = 0xffa9a296;
constexpr juce::uint32 dimDesign = 0xff6e685e;
constexpr juce::uint32 accentDesign = 0xffddb66e;
constexpr juce::uint32 fieldDesign = 0xff0e0e0d;
constexpr juce::uint32 hairlineDesign = 0x0effffff;

constexpr float unavailableOpacity = 0.35f;

// The word "Four" has to match maxSources, which is 4; getTooltip shows this text once keys holds
// that many.
const char* const fourAtMost = "Four sources at most: untick one first";
const char* const ownInput = "Its own input: the plug-in listens to what it is processing";
const char* const preTip = "PRE: before the channel's fader (moving it doesn't change the ducking). POST: after it.";
const char* const muteTip = "Lit: a muted channel keys nothing. Unlit: it still keys when it is muted at the desk.";
const char* const tickTip = "Tick: it feeds the plug-in's sidechain (with the others ticked, added together)";
const char* const untickTip = "Untick: it stops feeding the sidechain (it fades out over 10 ms)";

juce::Colour blue() { return juce::Colour (sideChainBlue); }

/** A key with other mode bits: the sign and the source stay. */
int withMode (int key, int mode)
{
    // The mode is added to the unsigned source and the sign goes on the sum: source -3 with mode 2
    // gives -(2 * modeUnit + 3). Adding to the signed source would give another number.
    const auto magnitude = std::abs (keycode::source (key));
    return (key < 0 ? -1 : 1) * (mode * keycode::modeUnit + magnitude);
}

// Lets timerCallback skip a rebuild when nothing shown has changed. Order counts: the same choices
// in another order are different, because rows refer to choices by index.
bool sameChoices (const std::vector<KeySourceChoice>& a, const std::vector<KeySourceChoice>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];

        if (x.code != y.code || x.kind != y.kind || x.shortLabel != y.shortLabel || x.name != y.name
            || x.colour != y.colour || x.current != y.current || x.disabled != y.disabled || x.reason != y.reason)
            return false;
    }

    return true;
}

juce::String headerText (int kind)
{
    // Out-of-range kinds are clamped, so a negative one reads as channels and one above 2 as
    // inputs.
    switch (juce::jlimit (0, 2, kind))
    {
        case 0:  return "CHANNELS";
        case 1:  return "GROUPS, MIXES AND MAIN L/R";
        default: return "INPUTS OF THE INTERFACE";
    }
}
} // namespace

//==============================================================================
PickedSlot::PickedSlot (AudioEngine& engineToUse, int targetId, int slotIndex)
    : engine (engineToUse), target (targetId), slot (slotIndex)
{
    // The index is trusted just this once, to learn the uid; from here on resolve and find go by
    // the uid and overwrite target and slot.
    if (auto* chain = engine.mixer().getChain (target))
        if (auto* record = chain->getSlot (slot))
            uid = record->uid;
}

bool PickedSlot::resolve()
{
    return engine.mixer().findSlotByUid (uid, &target, &slot) != nullptr;
}

PluginSlot* PickedSlot::find()
{
    // The pointer is for immediate use: callers ask again each time, since a chain edit in between
    // can move or remove the slot.
    return engine.mixer().findSlotByUid (uid, &target, &slot);
}

//==============================================================================
List::List (AudioEngine& engine, int target, int slot) : picked (engine, target, slot)
{
    // Runs before the constructor returns because Box reads the list's height to choose its own.
    rebuild();
    startTimer (pollMs);
}

List::~List()
{
    // timerCallback uses picked and the vectors, so the timer stops while they still exist.
    stopTimer();
}

void List::rebuild()
{
    if (picked.resolve())
    {
        choices = picked.engine.chains().getKeySourceChoices (picked.target);
        keys = picked.engine.chains().getKeySources (picked.target, picked.slot);
    }
    else
    {
        // With the slot gone the old choices stay and are laid out unticked; the next timer tick
        // then closes the call-out.
        keys.clear();
    }

    shownTarget = picked.target;
    rows.clear();
    int height = 0;

    for (size_t i = 0; i < choices.size(); ++i)
    {
        // A header goes in wherever the kind changes, so choices of one kind must arrive next to
        // each other or their header would repeat.
        if (i == 0 || choices[i].kind != choices[i - 1].kind)
        {
            rows.push_back ({ true, -1, choices[i].kind });
            height += headerHeight;
        }

        // The row keeps an index into choices, which is why rows are rebuilt whenever choices are
        // read again.
        rows.push_back ({ false, (int) i, choices[i].kind });
        height += rowHeight;
    }

    // Three channels and two groups give 2 * 20 + 5 * 26 = 170 pixels. The width Box has set is
    // kept if it is at least minWidth. A changed size reaches Box through its component listener;
    // repaint covers a rebuild that leaves the size alone.
    setSize (juce::jmax (getWidth(), minWidth), juce::jmax (height, minHeight));
    repaint();
}

int List::choiceAt (int y, int& rowTop) const
{
    int top = 0;

    for (const auto& row : rows)
    {
        const auto height = row.header ? headerHeight : rowHeight;

        // Each row owns its top pixel but not its bottom one: with a header at 0 to 19, the first
        // choice covers 20 to 45 and y = 46 belongs to the next row. When no row matches, rowTop
        // is left as the caller set it.
        if (y >= top && y < top + height)
        {
            rowTop = top;
            return row.header ? -1 : row.choice;
        }

        top += height;
    }

    return -1;
}

int List::rowTopOf (int choiceIndex) const
{
    int top = 0;

    for (const auto& row : rows)
    {
        if (! row.header && row.choice == choiceIndex)
            return top;

        top += row.header ? headerHeight : rowHeight;
    }

    return -1;
}

int List::tickedKey (const KeySourceChoice& choice) const
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keycode::source (keys[i]) == choice.code)
            return (int) i;

    return -1;
}

bool List::isAvailable (const KeySourceChoice& choice) const
{
    // A ticked choice stays available even when it is disabled or the list is full; otherwise it
    // could not be unticked.
    return tickedKey (choice) >= 0 || ! (choice.disabled || (int) keys.size() >= maxSources);
}

bool List::showsPills (const KeySourceChoice& choice) const
{
    // Pills need a key whose mode they can change, so the choice must be ticked; buses, inputs and
    // the strip's own channel get none.
    return tickedKey (choice) >= 0 && choice.kind == 0 && ! choice.current;
}

//==============================================================================
void List::mouseDown (const juce::MouseEvent& event)
{
    int top = 0;
    const auto index = choiceAt (event.y, top);

    // Every click finds the plug-in again: it may have moved since the last.
    if (index < 0 || ! picked.resolve())
        return;

    // Acted on as it is now in the engine, not as last painted.
    keys = picked.engine.chains().getKeySources (picked.target, picked.slot);
    // This reference points into choices, which the rebuild at the end replaces, so it must not be
    // used after that call.
    const auto& choice = choices[(size_t) index];
    auto edited = keys;
    const auto ticked = tickedKey (choice);
    const auto position = event.getPosition();

    if (ticked < 0)
    {
        // Tested against the keys just read, so a source added elsewhere since the last paint
        // counts towards the limit: with four keys present, a fifth is refused.
        if (choice.disabled || (int) edited.size() >= maxSources)
            return;

        edited.push_back (choice.code);
    }
    else if (showsPills (choice) && prePillAt (top).contains (position))
    {
        auto& key = edited[(size_t) ticked];
        // The exclusive or flips the fader bit and leaves the mute bit as it was. The pills are
        // tested before the final else, so a click on one changes the mode instead of unticking
        // the row.
        key = withMode (key, keycode::mode (key) ^ keycode::modeAfterFader);
    }
    else if (showsPills (choice) && mutePillAt (top).contains (position))
    {
        auto& key = edited[(size_t) ticked];
        key = withMode (key, keycode::mode (key) ^ keycode::modeFollowMute);
    }
    else
    {
        // Any other spot on a ticked row unticks it, not just the box; the remaining keys keep
        // their order.
        edited.erase (edited.begin() + ticked);
    }

    // The whole list is written back, and rebuild then reads it from the engine, so the rows show
    // what the engine holds rather than what was asked for.
    picked.engine.chains().setKeySources (picked.target, picked.slot, edited);
    rebuild();
}

void List::mouseMove (const juce::MouseEvent& event)
{
    hoverX = event.x;
    hoverY = event.y;
    repaint();
}

void List::mouseExit (const juce::MouseEvent&)
{
    // A y far above the first row makes choiceAt return -1, which ends the highlight, the tooltip
    // and the help area; hoverX can stay because it is looked at only after a row is found.
    hoverY = -1000;
    repaint();
}

juce::String List::getTooltip()
{
    int top = 0;
    const auto index = choiceAt (hoverY, top);

    if (index < 0)
        return {};

    const auto& choice = choices[(size_t) index];
    const auto ticked = tickedKey (choice) >= 0;
    const auto channel = choice.kind == 0;
    const juce::Point<int> mouse (hoverX, hoverY);

    // The order of these tests decides which text wins: a disabled choice gives its own reason
    // even when the list is also full.
    if (! ticked && choice.disabled)
        return choice.reason;

    if (! ticked && (int) keys.size() >= maxSources)
        return fourAtMost;

    // Comes before the pill tests because a ticked own input has no pills, though prePillAt and
    // mutePillAt would still return areas for it.
    if (ticked && channel && choice.current)
        return ownInput;

    if (ticked && channel && prePillAt (top).contains (mouse))
        return preTip;

    if (ticked && channel && mutePillAt (top).contains (mouse))
        return muteTip;

    if (choice.current)
        return ownInput;

    return ticked ? untickTip : tickTip;
}

juce::Rectangle<int> List::getHelpPartArea() const
{
    int top = 0;
    const auto index = choiceAt (hoverY, top);

    if (index < 0)
        return {};

    const auto& choice = choices[(size_t) index];
    const juce::Point<int> mouse (hoverX, hoverY);

    // Narrows to a pill only where one is drawn; elsewhere the area is the full row, matching what
    // getTooltip describes.
    if (tickedKey (choice) >= 0 && showsPills (choice))
        for (const auto pill : { prePillAt (top), mutePillAt (top) })
            if (pill.contains (mouse))
                return pill;

    return { 0, top, getWidth(), rowHeight };
}

void List::timerCallback()
{
    // resolve comes first because it refreshes target and slot, which the question to the engine
    // then uses.
    if (! picked.resolve() || ! picked.engine.chains().slotAcceptsKey (picked.target, picked.slot))
    {
        if (auto* callOut = findParentComponentOfClass<juce::CallOutBox>())
        {
            // The call-out closes through a posted message, so the timer stops first to keep
            // another tick from dismissing it again.
            stopTimer();
            callOut->dismiss();
        }

        return;
    }

    // Rebuilds only on a difference, so an idle picker is not laid out and repainted every 200 ms.
    // The target is compared too, because a plug-in moved to another strip has other choices.
    if (picked.target != shownTarget || picked.engine.chains().getKeySources (picked.target, picked.slot) != keys
        || ! sameChoices (picked.engine.chains().getKeySourceChoices (picked.target), choices))
        rebuild();
}

//==============================================================================
void List::paint (juce::Graphics& g)
{
    int top = 0;

    for (const auto& row : rows)
    {
        if (row.header)
            paintHeader (g, row, top);
        else
            paintChoice (g, choices[(size_t) row.choice], top);

        // These heights must agree with choiceAt and rowTopOf, or a click would land on a
        // different row from the one drawn.
        top += row.header ? headerHeight : rowHeight;
    }
}

void List::paintHeader (juce::Graphics& g, const Row& row, int top) const
{
    g.setColour (orvelui::shown (dimDesign));
    orvelui::drawTrackedText (g, headerText (row.kind), { 6.0f, (float) top + 4.0f, (float) getWidth() - 12.0f, 16.0f },
                              orvelui::skinFont (2, 9.5f), 0.08f, juce::Justification::bottomLeft);
}

void List::paintChoice (juce::Graphics& g, const KeySourceChoice& choice, int top) const
{
    const auto w = getWidth();
    const auto t = (float) top;
    const auto ticked = tickedKey (choice) >= 0;
    const auto available = isAvailable (choice);
    const auto opacity = available ? 1.0f : unavailableOpacity;

    if (available && hoverY >= top && hoverY < top + rowHeight)
    {
        g.setColour (orvelui::shown (accentDesign).withAlpha ((juce::uint8) 26));
        // The highlight is 24 pixels high in a row of 26, which leaves a gap of 2 between
        // neighbours.
        g.fillRoundedRectangle (0.0f, t, (float) w, 24.0f, 4.0f);
    }

    // The tick box.
    g.setColour (ticked ? blue() : available ? orvelui::shown (secondaryDesign) : orvelui::shown (hairlineDesign));
    g.drawRoundedRectangle (6.5f, t + 5.5f, 14.0f, 14.0f, 3.0f, 1.2f);

    if (ticked)
    {
        g.setColour (blue().withAlpha ((juce::uint8) 64));
        g.fillRoundedRectangle (7.0f, t + 6.0f, 13.0f, 13.0f, 2.5f);
        juce::Path tick;
        tick.startNewSubPath (9.5f, t + 12.5f);
        tick.lineTo (12.5f, t + 16.5f);
        tick.lineTo (18.0f, t + 8.5f);
        g.setColour (blue());
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (orvelui::shown (dimDesign).withMultipliedAlpha (opacity));
    g.setFont (orvelui::skinFont (1, 10.5f));
    g.drawText (choice.shortLabel, 30, top, 40, 24, juce::Justification::centredLeft, true);

    // A fully transparent colour means the choice has no dot; the space stays empty so that the
    // names line up.
    if (const auto colour = juce::Colour ((juce::uint32) choice.colour); colour.getAlpha() != 0)
    {
        g.setColour (colour.withAlpha (opacity));
        g.fillEllipse (72.0f, t + 9.0f, 7.0f, 7.0f);
    }

    const auto pills = showsPills (choice);
    g.setColour ((ticked ? orvelui::shown (textDesign) : orvelui::shown (secondaryDesign)).withMultipliedAlpha (opacity));
    g.setFont (orvelui::skinFont (ticked ? 2 : 0, 12.5f));
    const auto name = choice.current ? choice.name + "  (its own input)" : choice.name;
    // With pills the name ends at 86 + w - 198 = w - 112, 4 pixels short of the PRE pill at w -
    // 108; without them it runs to w - 6.
    g.drawText (name, 86, top, pills ? w - 198 : w - 92, 24, juce::Justification::centredLeft, true);

    if (pills)
    {
        // The index is valid here because showsPills is true only when tickedKey found a key.
        const auto mode = keycode::mode (keys[(size_t) tickedKey (choice)]);
        const auto post = (mode & keycode::modeAfterFader) != 0;
        paintPill (g, prePillAt (top), post ? "POST" : "PRE", post);
        paintPill (g, mutePillAt (top), "MUTE", (mode & keycode::modeFollowMute) != 0);
    }
}

void List::paintPill (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool lit) const
{
    const auto box = area.toFloat();
    g.setColour (lit ? blue().withAlpha ((juce::uint8) 56) : orvelui::shown (fieldDesign));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (lit ? blue() : orvelui::shown (hairlineDesign));
    // The half-pixel inset keeps the 1-pixel outline inside the pill's area.
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (lit ? orvelui::shown (textDesign) : orvelui::shown (dimDesign));
    g.setFont (orvelui::skinFont (2, 9.0f));
    g.drawText (text, area, juce::Justification::centred, false);
}

//==============================================================================
Box::Box (AudioEngine& engine, int target, int slot) : list (engine, target, slot)
{
    // The false leaves ownership with Box: list is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    clearButton.onClick = [this]
    {
        auto& picked = list.getPicked();

        // Nothing is written once the slot is gone, so another plug-in now at the old index keeps
        // its keys.
        if (picked.resolve())
            picked.engine.chains().setKeySources (picked.target, picked.slot, {});

        list.rebuild();
    };
    addAndMakeVisible (clearButton);

    // A list of 170 pixels gives a box of 266; past 404 the box stays at 500 and the list scrolls.
    // The listener is added afterwards, so this first layout does not call back into Box.
    setSize (width, juce::jmin (list.getHeight() + chrome, maxHeight));
    list.addComponentListener (this);
}

Box::~Box()
{
    list.removeComponentListener (this);
    // Lets go of the list before the viewport is destroyed, which happens before list itself goes.
    viewport.setViewedComponent (nullptr, false);
}

// resized sets the list's size and so can lead back here once; the second pass arrives at the same
// size, which sends no further notice. The box keeps its own height.
void Box::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A list that grows past the viewport (or shrinks into it) makes room
    // for the scroll bar (or takes it back).
    if (wasResized)
        resized();
}

void Box::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    g.fillAll (orvelui::shown (panelDesign));

    const auto titleHeight = juce::jmin (h - 20, 20);
    g.setColour (orvelui::shown (textDesign));
    g.setFont (orvelui::skinFont (2, 14.0f));
    g.drawText ("Sidechain", 12, 10, w - 24, titleHeight, juce::Justification::centredLeft, true);

    auto& picked = list.getPicked();
    // find also refreshes picked.target, so it must run before the strip's name is fetched below.
    // A missing slot gets a neutral wording.
    const auto* slot = picked.find();
    const auto pluginName = slot != nullptr ? slot->description.name : juce::String ("the plug-in");
    const auto lineTop = 10 + titleHeight;
    g.setColour (orvelui::shown (secondaryDesign));
    g.setFont (orvelui::skinFont (0, 11.5f));
    g.drawText ("What drives " + pluginName + " on " + picked.engine.mixer().getTargetName (picked.target)
                    + ". Several are added together.",
                12, lineTop, w - 24, juce::jmin (juce::jmax (0, h - 10 - lineTop), 18), juce::Justification::centredLeft,
                true);
}

void Box::resized()
{
    // The fixed parts add up to chrome: 20 for the margins, 44 for the title lines, 26 for the
    // button and 6 for the gap make 96.
    auto inner = getLocalBounds().reduced (12, 10);
    inner.removeFromTop (44);
    clearButton.setBounds (inner.removeFromBottom (26).removeFromRight (90));
    inner.removeFromBottom (6);
    viewport.setBounds (inner);
    const auto scrolls = list.getHeight() > viewport.getHeight();
    // At a box width of 420 the list gets 396 pixels, or 386 beside a scroll bar. Both exceed
    // minWidth, so a rebuild keeps the width set here.
    list.setSize (viewport.getWidth() - (scrolls ? 10 : 0), list.getHeight());
}

//==============================================================================
juce::CallOutBox* showPicker (AudioEngine& engine, int target, int slot, juce::Rectangle<int> screenArea)
{
    // Checked before the box is built, so no call-out opens that the list's first timer tick would
    // close again.
    if (! engine.chains().slotAcceptsKey (target, slot))
        return nullptr;

    return orvelui::launchCallOut (std::make_unique<Box> (engine, target, slot), screenArea, nullptr);
}

} // namespace tarvik::sidechain
