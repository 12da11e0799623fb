#include "views/InsertSlotView.h"

#include "engine/AudioEngine.h"
#include "engine/chains/PluginChain.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/MixerActions.h"

namespace tarvik
{
namespace
{
    // Side-chain rows and badges keep these blues in every skin.
    const juce::Colour keyBlue (0xff5aa2ff);
    const juce::Colour keyBlueLight (0xffbcd8ff);

    constexpr double latencyTolerance = 0.05;
    constexpr int dragThreshold = 5;
    constexpr float lightWidth = 20.0f;
    constexpr float corner = 5.0f;

    bool isIntegerText (const juce::String& text)
    {
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        return digits.isNotEmpty() && digits.containsOnly ("0123456789");
    }
} // namespace

juce::String autoBypassText (int reason)
{
    switch (reason)
    {
        case autoBypassTooSlow:         return "Used too much CPU and was bypassed. Your audio kept playing.";
        case autoBypassInvalidAudio:    return "Produced invalid audio and was bypassed. Your audio kept playing.";
        case autoBypassTooManyChannels: return "Needs a channel layout this strip can't provide, so it was bypassed.";
        case autoBypassSandboxFailed:   return "Crashed inside its sandbox. Only this plugin stopped; your audio kept playing.";
        case autoBypassSandboxHung:     return "Stopped responding, so it was bypassed. Your audio kept playing.";
        default:                        return {};
    }
}

bool isMakerPlugin (const PluginSlot& slot)
{
    return Chains::isMakersOwn (slot.description.manufacturerName);
}

juce::String InsertSlotView::dragDescription (int target, int slot)
{
    return juce::String (dragPrefix) + juce::String (target) + ":" + juce::String (slot);
}

InsertSlotView::InsertSlotView (int targetId, int slotIndex, MixerActions* mixerActions)
    : target (targetId), slot (slotIndex), actions (mixerActions)
{
    setInterceptsMouseClicks (false, false);
}

InsertSlotView::~InsertSlotView() = default;

//==============================================================================
void InsertSlotView::refresh (const PluginChain& chain, double sampleRate)
{
    std::optional<juce::StringArray> users;
    refresh (chain, sampleRate, users);
}

void InsertSlotView::refresh (const PluginChain& chain, double sampleRate, std::optional<juce::StringArray>& users)
{
    // Message thread: the slot list is read without the chain lock, which
    // the audio thread must always find free.
    const auto n = chain.getNumSlots();
    const auto hasRoom = n < engine::maxSlotsPerChain;

    // A full chain needs no "+ Insert" row, so ten plug-ins fit in ten rows.
    if (shownSlots < n + (hasRoom ? 1 : 0) && slot == shownSlots - 1)
    {
        keyFeedIndex = -1;
        auto text = "+" + juce::String (n - slot) + " more";

        if (hasRoom)
            text << juce::String::fromUTF8 (" \xc2\xb7 add");

        juce::StringArray names;

        for (int i = slot; i < n; ++i)
            if (auto* hidden = chain.getSlot (i))
                names.add (hidden->description.name);

        setDisplay (overflow, text, {}, false, false, 0.0);
        setTooltip (names.joinIntoString (", ") + "\nClick: open one of them" + (hasRoom ? ", or add a plug-in" : "")
                    + ". A taller window shows more slots.");
        return;
    }

    if (slot > n)
    {
        if (! users.has_value())
            users = actions != nullptr ? actions->getSidechainUsers (target) : juce::StringArray();

        const auto& lines = *users;
        const auto k = slot - n - 1;

        if (k < lines.size())
        {
            keyFeedIndex = k;
            setDisplay (keyFeed, lines[k], {}, false, false, 0.0);
            setTooltip ("This feeds that plug-in's sidechain. Click: open the plug-in.");
        }
        else
        {
            keyFeedIndex = -1;
            setDisplay (blank, {}, {}, false, false, 0.0);
            setTooltip ({});
        }

        return;
    }

    if (slot == n)
    {
        keyFeedIndex = -1;
        setDisplay (empty, {}, {}, false, false, 0.0);
        setTooltip ("Add a plugin. You can also drag one here from another strip.");
        return;
    }

    refreshLoaded (chain, sampleRate);
}

void InsertSlotView::refreshLoaded (const PluginChain& chain, double sampleRate)
{
    const auto* record = chain.getSlot (slot);

    if (record == nullptr)
        return;

    keyFeedIndex = -1;
    const auto& description = record->description;
    auto tooltip = description.name + " (" + description.manufacturerName + ")";
    const auto* instance = record->processor.get();
    double latency = 0.0;

    if (instance != nullptr)
    {
        const auto samples = instance->getLatencySamples();
        latency = samples * 1000.0 / juce::jmax (sampleRate, 1.0);

        if (samples > 0)
            tooltip << "\nAdds " << juce::String (latency, 2) << " ms of latency";

        tooltip << (record->sandboxed != nullptr ? "\nRuns in its own sandbox" : "\nRuns inside Orvel Rack");
    }

    juce::Colour light;
    bool isOffNow = false, isProblem = false;
    const auto reason = record->autoBypassReason.load();

    if (instance != nullptr && record->autoBypassed.load() && (reason == autoBypassSandboxFailed || reason == autoBypassSandboxHung))
    {
        light = Theme::danger;
        isProblem = true;
        tooltip << "\n" << autoBypassText (reason) << "\nClick to restart it.";
    }
    else if (instance != nullptr && record->autoBypassed.load())
    {
        light = Theme::warn;
        isProblem = true;
        tooltip << "\n" << autoBypassText (reason) << "\nRight-click to turn it back on.";
    }
    else if (instance != nullptr && (record->bypassed.load() || chain.fxOff.load()))
    {
        light = orvelui::shown (0xff3a3d44);
        isOffNow = true;
        tooltip << (chain.fxOff.load() ? "\nOff (this strip's FX are off)" : "\nOff");
    }
    else if (instance != nullptr)
    {
        light = isMakerPlugin (*record) ? Theme::green : Theme::textQuiet;
    }
    else
    {
        light = Theme::danger;
        isOffNow = isProblem = true;
        tooltip << "\nNot running: " << record->message << "\nClick to try loading it.";
    }

    const auto newScShown = instance != nullptr && record->hasSideChain;
    const auto newScActive = ! record->keys.empty();

    if (newScShown)
        tooltip << (record->keys.empty() ? "\nSC: click to choose what feeds its sidechain."
                                         : "\nSC (blue): something feeds its sidechain. Click SC to change it.");

    if (newScShown != scShown || newScActive != scActive)
    {
        scShown = newScShown;
        scActive = newScActive;
        requestRepaint();
    }

    tooltip << "\n\nClick the light to turn it on/off. Drag to move (Option/Alt-drag to copy).";
    setDisplay (loaded, description.name, light, isOffNow, isProblem, latency);
    setTooltip (tooltip);
}

void InsertSlotView::setDisplay (int newState, const juce::String& newName, juce::Colour newColour, bool newOff,
                                 bool newProblem, double newLatencyMs)
{
    if (newState == state && newName == name && newColour == colour && newOff == off && newProblem == problem
        && std::abs (newLatencyMs - latencyMs) <= latencyTolerance)
        return;

    state = newState;
    name = newName;
    colour = newColour;
    off = newOff;
    problem = newProblem;
    latencyMs = newLatencyMs;

    const auto takesClicks = state != blank;
    setInterceptsMouseClicks (takesClicks, takesClicks);
    requestRepaint();
}

void InsertSlotView::requestRepaint()
{
    ++repaintRequests;
    repaint();
}

//==============================================================================
void InsertSlotView::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    requestRepaint();
}

void InsertSlotView::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    requestRepaint();
}

void InsertSlotView::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void InsertSlotView::mouseDrag (const juce::MouseEvent& e)
{
    if (state != loaded || dragging || e.getDistanceFromDragStart() <= dragThreshold)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr)
        return;

    dragging = true;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);

    {
        juce::Graphics g (image);
        paint (g);
    }

    container->startDragging (dragDescription (target, slot), this, juce::ScaledImage (image, 1.0), true);
}

void InsertSlotView::mouseUp (const juce::MouseEvent& e)
{
    if (dragging || state == blank || ! getLocalBounds().contains (e.getPosition()) || actions == nullptr)
        return;

    const auto rightClick = e.mods.isRightButtonDown();

    if (state == keyFeed)
    {
        if (! rightClick)
            actions->openSidechainUser (target, keyFeedIndex);

        return;
    }

    if (state == overflow)
    {
        actions->showChainOverflowMenu (target, slot, this);
        return;
    }

    if (state == loaded && ! rightClick)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const auto left = w - 0.5f - 23.0f;

        if (scShown && e.position.x >= left && e.position.x <= left + 20.0f && e.position.y >= 2.5f && e.position.y <= h - 2.5f)
        {
            const juce::Rectangle<int> badge (juce::roundToInt (w - 22.5f), 4, 18, getHeight() - 7);
            actions->showSidechainPicker (target, slot, localAreaToGlobal (badge));
            return;
        }

        if (e.position.x < lightWidth)
        {
            actions->toggleBypass (target, slot);
            return;
        }
    }

    actions->slotClicked (target, slot, this, rightClick);
}

//==============================================================================
bool InsertSlotView::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (dragPrefix) && details.sourceComponent.get() != this;
}

void InsertSlotView::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    requestRepaint();
}

void InsertSlotView::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    requestRepaint();
}

void InsertSlotView::itemDropped (const SourceDetails& details)
{
    dragOver = false;
    requestRepaint();

    const auto text = details.description.toString().fromFirstOccurrenceOf (dragPrefix, false, false);
    const auto parts = juce::StringArray::fromTokens (text, ":", "");

    if (parts.size() != 2 || ! isIntegerText (parts[0]) || ! isIntegerText (parts[1]) || actions == nullptr)
        return;

    actions->movePlugin (parts[0].getIntValue(), parts[1].getIntValue(), target, slot,
                         juce::ModifierKeys::currentModifiers.isAltDown());
}

//==============================================================================
void InsertSlotView::paint (juce::Graphics& g)
{
    const auto v = (float) juce::jmax (0, getWidth() - 1);
    const auto a = (float) juce::jmax (0, getHeight() - 1);
    const juce::Rectangle<float> row (0.5f, 0.5f, v, a);

    switch (state)
    {
        case empty:    paintEmpty (g, row); break;
        case overflow: paintOverflow (g, row, v, a); break;
        case keyFeed:  paintKeyFeed (g, row, v, a); break;
        case loaded:   paintLoaded (g, row, v, a); break;
        default:
            if (dragOver)
            {
                g.setColour (Theme::accent.withAlpha ((juce::uint8) 128));
                g.drawRoundedRectangle (row, corner, 1.0f);
            }
            break;
    }
}

void InsertSlotView::paintEmpty (juce::Graphics& g, juce::Rectangle<float> row)
{
    const auto lit = hover || dragOver;
    juce::Path outline, dashed;
    outline.addRoundedRectangle (row, corner);
    const float dashes[] = { 3.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (lit ? Theme::accent.withAlpha ((juce::uint8) 178) : orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 31));
    g.fillPath (dashed);

    g.setColour (lit ? Theme::accentLight : Theme::textMuted);
    g.setFont (orvelui::skinFont (0, 11.0f));
    g.drawText (dragOver ? "Drop here" : "+ Insert", row, juce::Justification::centred, false);
}

void InsertSlotView::paintOverflow (juce::Graphics& g, juce::Rectangle<float> row, float v, float a)
{
    const auto lit = hover || dragOver;
    g.setColour (lit ? Theme::accent.withAlpha ((juce::uint8) 46) : Theme::wellHigh);
    g.fillRoundedRectangle (row, corner);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) (lit ? 178 : 76)));
    g.drawRoundedRectangle (row, corner, 1.0f);

    g.setColour (hover ? Theme::accentLight : Theme::accent);
    g.setFont (orvelui::skinFont (1, 11.0f));
    g.drawFittedText (name, 6, 0, juce::jmax (0, (int) (v - 12.0f)), (int) a, juce::Justification::centred, 1, 0.9f);
}

void InsertSlotView::paintKeyFeed (juce::Graphics& g, juce::Rectangle<float> row, float v, float a)
{
    g.setColour (keyBlue.withAlpha (hover ? 0.22f : 0.12f));
    g.fillRoundedRectangle (row, corner);
    g.setColour (keyBlue.withAlpha (hover ? 0.8f : 0.35f));
    g.drawRoundedRectangle (row, corner, 1.0f);

    g.setColour (keyBlueLight);
    g.setFont (orvelui::skinFont (0, 10.0f));
    g.drawFittedText (name, 6, 0, juce::jmax (0, (int) (v - 12.0f)), (int) a, juce::Justification::centredLeft, 1, 0.9f);
}

void InsertSlotView::paintLoaded (juce::Graphics& g, juce::Rectangle<float> row, float v, float a)
{
    g.setColour (hover ? orvelui::shown (0xff15161a) : Theme::wellHigh);
    g.fillRoundedRectangle (row, corner);

    if (dragOver)
    {
        g.setColour (Theme::accent);
        g.drawRoundedRectangle (row, corner, 1.5f);
    }
    else
    {
        g.setColour (problem ? Theme::warn.withAlpha ((juce::uint8) 115) : orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 10));
        g.drawRoundedRectangle (row, corner, 1.0f);
    }

    const auto cy = a / 2.0f + 0.5f - 3.0f;

    if (! off)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 89));
        g.fillEllipse (5.0f, cy - 2.5f, 11.0f, 11.0f);
    }

    g.setColour (colour);
    g.fillEllipse (7.5f, cy, 6.0f, 6.0f);

    auto textWidth = juce::jmax (0.0f, juce::jmax (0.0f, v - 18.0f) - 4.0f);

    if (scShown)
    {
        const juce::Rectangle<float> badge (v + 0.5f - 22.0f, 3.5f, 18.0f, juce::jmax (0.0f, a - 6.0f));
        g.setColour (scActive ? keyBlue.withAlpha ((juce::uint8) 76) : orvelui::shown (0xff2a2c32));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (scActive ? keyBlueLight : Theme::textMuted);
        g.setFont (orvelui::skinFont (2, 8.5f));
        g.drawText ("SC", badge, juce::Justification::centred, false);
        textWidth -= juce::jmin (textWidth, 22.0f);
    }

    if (latencyMs >= 5.0)
    {
        const auto w = juce::jmin (textWidth, 30.0f);
        g.setColour (Theme::warn);
        g.setFont (orvelui::skinFont (1, 9.0f));
        g.drawText (juce::String ((int) latencyMs) + "ms", juce::Rectangle<float> (textWidth + 18.5f - w, 0.5f, w, a),
                    juce::Justification::centredRight, false);
        textWidth -= w;
    }

    g.setColour (off ? Theme::textMuted : Theme::textSoft);
    g.setFont (orvelui::skinFont (0, 11.0f));
    g.drawFittedText (name, 18, 0, (int) textWidth, (int) a, juce::Justification::centredLeft, 1, 1.0f);
}

} // namespace tarvik
