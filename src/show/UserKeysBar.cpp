/*
 * Draws the row of user keys and turns mouse clicks into key presses or a request to set a key up.
 * Painting and tooltips read the engine's key records afresh each time, so refresh has only to
 * repaint. mouseDown notes the pressed key in heldKey, which shades it and tells mouseUp what to
 * release. Painting and hit-testing share keyBounds, so they agree on where a key lies. The timer
 * repaints only while there is a tap key with delays, whose outline flashes on the beat.
 */
#include "show/UserKeysBar.h"

#include "engine/AudioEngine.h"
#include "engine/userkeys/UserKeys.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
constexpr int firstKeyX = 86;
constexpr int keyGap = 8;
constexpr int maxKeyWidth = 112;
constexpr double flashMs = 100.0;

constexpr juce::uint32 panelDesign = 0xff121211;
constexpr juce::uint32 panelLine = 0x0effffff;
constexpr juce::uint32 dimText = 0xff6e685e;
constexpr juce::uint32 keyLine = 0x1affffff;
constexpr juce::uint32 keyFill = 0xff24221f;
constexpr juce::uint32 keyText = 0xffeee9e0;
constexpr juce::uint32 litFill = 0xff3a2a10;
constexpr juce::uint32 accent = 0xffe7a33e;
constexpr juce::uint32 litText = 0xffffd58a;
constexpr juce::uint32 tapFill = 0xff16201c;
constexpr juce::uint32 tapFlash = 0xff52d3a3;
constexpr juce::uint32 tapLine = 0xff2f5a4b;
constexpr juce::uint32 tapText = 0xffcfe9df;

// At width 1000 this gives (904 - 56) / 8 = 106; from 1048 on the cap of 112 holds. A very narrow
// bar gives 0 or less, which keyIndexAt rejects.
int keyWidthFor (int width) { return juce::jmin (maxKeyWidth, (juce::jmax (0, width - 96) - 56) / 8); }

// The top byte is the alpha, so a fully transparent colour means that the key has none of its own.
bool hasOwnColour (const UserKey& key) { return (key.colour >> 24) != 0; }

} // namespace

juce::String userKeyDetail (const UserKey& key)
{
    // Tempo text goes before the triggers. A tap key without delays shows no tempo and falls
    // through to its MIDI trigger, then to its F key.
    if (key.kind == UserKey::Kind::tap && ! key.tempoTargets.empty())
        return juce::String (juce::roundToInt (key.bpm)) + " BPM";

    if (key.kind == UserKey::Kind::setTempo)
        return juce::String (juce::roundToInt (key.fixedBpm)) + " BPM";

    const auto trigger = key.midiTriggerText();

    if (trigger.isNotEmpty())
        return trigger;

    return key.fKey >= 1 ? "F" + juce::String (key.fKey) : juce::String();
}

juce::String userKeyLabel (const UserKey& key, int index)
{
    if (! isUserKeySetUp (key))
        return "+ Set up";

    if (key.name.isNotEmpty())
        return key.name;

    return key.kind == UserKey::Kind::tap ? "Delay tap" : "Key " + juce::String (index + 1);
}

bool isUserKeySetUp (const UserKey& key)
{
    // Only a key of kind plugins can count as empty; another kind is enough by itself.
    return key.kind != UserKey::Kind::plugins || key.name.isNotEmpty() || ! key.plugins.isEmpty()
           || ! key.tempoTargets.empty() || key.fKey != 0;
}

juce::Colour brighterBy (juce::Colour colour, float amount)
{
    const auto lift = [amount] (juce::uint8 c) {
        // Shrinks each channel's distance to 255: 100 with amount 0.15 leaves 155 / 1.15, cut to
        // 134, and gives 121. Alpha is passed on unchanged, so a transparent fill stays
        // transparent.
        return (juce::uint8) (255 - (int) ((float) (255 - c) / (1.0f + amount)));
    };

    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}

UserKeysBar::UserKeysBar (AudioEngine& engineToUse) : engine (engineToUse)
{
    // The hover shading in paintKey depends on these repaints as the mouse enters and leaves.
    setRepaintsOnMouseActivity (true);
    startTimer (timerIntervalMs);
}

UserKeysBar::~UserKeysBar() { stopTimer(); }

void UserKeysBar::refresh() { repaint(); }

double UserKeysBar::now() const
{
    // A clock function, when set, replaces the system counter for press times and the beat flash
    // alike.
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
}

juce::Rectangle<int> UserKeysBar::keyBounds (int key) const
{
    const auto width = keyWidthFor (getWidth());
    // At width 1000 a key is 106 wide, so key 2 starts at 86 + 2 * (106 + 8) = 314.
    return { firstKeyX + key * (width + keyGap), (getHeight() - keyHeight) / 2, width, keyHeight };
}

int UserKeysBar::keyIndexAt (juce::Point<int> point) const
{
    for (int i = 0; i < UserKeys::numKeys; ++i)
    {
        const auto bounds = keyBounds (i);

        if (bounds.getWidth() > 0 && bounds.contains (point))
            return i;
    }

    return -1;
}

bool UserKeysBar::isBeatFlash (const UserKey& key, double timeMs)
{
    if (key.kind != UserKey::Kind::tap || key.tempoTargets.empty())
        return false;

    // At 120 BPM the period is 500 ms: time 1050 is 50 into a beat and flashes, 1250 is 250 in and
    // doesn't. The floor of 40 also keeps a bpm of 0 from dividing by zero.
    const auto period = 60000.0 / juce::jmax (key.bpm, 40.0);
    return std::fmod (timeMs, period) < flashMs;
}

void UserKeysBar::paint (juce::Graphics& g)
{
    const auto panel = juce::Rectangle<float> (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1),
                                                (float) juce::jmax (0, getHeight() - 1));
    g.setColour (orvelui::shown (panelDesign));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (orvelui::shown (panelLine));
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);

    g.setColour (orvelui::shown (dimText));
    orvelui::drawTrackedText (g, "USER KEYS", { 12.0f, 0.0f, 76.0f, (float) getHeight() },
                              orvelui::skinFont (2, 9.5f), 0.14f, juce::Justification::centredLeft);

    // Read once per paint, so the keys are judged at the same moment and equal tempos flash
    // together.
    const auto timeMs = now();

    for (int i = 0; i < UserKeys::numKeys; ++i)
        paintKey (g, i, timeMs);
}

void UserKeysBar::paintKey (juce::Graphics& g, int index, double timeMs)
{
    const auto& key = engine.userKeys.keys[index];
    const auto bounds = keyBounds (index);
    const auto setUp = isUserKeySetUp (key);
    const auto tempoKind = key.kind == UserKey::Kind::tap || key.kind == UserKey::Kind::setTempo;
    // Tap and tempo keys are not shown as lit, so the tap colours below don't compete with the lit
    // ones.
    const auto lit = ! tempoKind && engine.userKeys.isOn (engine, index);
    const auto hovered = isMouseOver() && bounds.contains (getMouseXYRelative());

    auto fill = setUp ? orvelui::shown (keyFill) : juce::Colours::transparentBlack;
    auto line = orvelui::shown (keyLine);
    auto text = orvelui::shown (setUp ? keyText : dimText);

    if (lit)
    {
        fill = orvelui::shown (litFill);
        line = orvelui::shown (accent);
        text = orvelui::shown (litText);
    }
    else if (setUp && key.kind == UserKey::Kind::tap)
    {
        fill = orvelui::shown (tapFill);
        line = isBeatFlash (key, timeMs) ? orvelui::shown (tapFlash) : orvelui::shown (tapLine);
        text = orvelui::shown (tapText);
    }

    // Held goes before hovered, so the two lifts don't add up.
    if (heldKey == index)
        fill = brighterBy (fill, 0.15f);
    else if (hovered && setUp)
        fill = brighterBy (fill, 0.06f);

    const auto x = (float) bounds.getX(), y = (float) bounds.getY();
    const auto kw = bounds.getWidth();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds.toFloat(), 7.0f);

    if (lit)
    {
        g.setColour (orvelui::shown (accent).withAlpha ((juce::uint8) 0x40));
        // A 3-pixel stroke centred 1.5 outside the key's left and top edges makes a ring that
        // touches the key without covering it there.
        g.drawRoundedRectangle ({ x - 1.5f, y - 1.5f, (float) juce::jmax (0, kw + 3), 37.0f }, 8.0f, 3.0f);
    }

    const juce::Rectangle<float> outline (x + 0.5f, y + 0.5f, (float) juce::jmax (0, kw - 1), 33.0f);
    g.setColour (line);

    if (setUp)
    {
        g.drawRoundedRectangle (outline, 7.0f, 1.0f);
    }
    else
    {
        juce::Path shape, dashed;
        shape.addRoundedRectangle (outline, 7.0f);
        const float dashes[] = { 4.0f, 4.0f };
        // createDashedStroke returns the dashes as a closed shape, which is why the result is
        // filled and not stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, shape, dashes, 2);
        g.fillPath (dashed);
    }

    const auto coloured = setUp && hasOwnColour (key);

    if (coloured)
    {
        g.setColour (juce::Colour (key.colour));
        g.fillRoundedRectangle ({ x + 3.0f, y + 7.0f, 3.0f, 20.0f }, 1.5f);
    }

    // The colour bar takes x 3 to 6 of the key, so the text moves from 9 to 12.
    auto left = x + (coloured ? 12.0f : 9.0f);
    auto width = (float) juce::jmax (0, kw - 18);
    const auto detail = userKeyDetail (key);

    if (detail.isNotEmpty())
    {
        const auto font = orvelui::skinFont (2, 8.5f);
        // In a key 106 wide, width is 88 and the detail gets at most 39.6, which leaves the label
        // 88 - 39.6 - 4 = 44.4. Without the cap a long trigger text could crowd the label out.
        const auto detailWidth = juce::jmin ((float) orvelui::textWidth (detail, font) + 2.0f, 0.45f * width, width);
        g.setColour (text.withAlpha ((juce::uint8) 166));
        g.setFont (font);
        g.drawText (detail, juce::Rectangle<float> (left + width - detailWidth, y, detailWidth, (float) keyHeight),
                    juce::Justification::centredRight, true);
        width = juce::jmax (0.0f, width - detailWidth - 4.0f);
    }

    g.setColour (text);
    g.setFont (orvelui::skinFont (2, 11.5f));
    g.drawFittedText (userKeyLabel (key, index),
                      juce::Rectangle<float> (left, y, width, (float) keyHeight).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.85f);
}

void UserKeysBar::mouseDown (const juce::MouseEvent& event)
{
    const auto index = keyIndexAt (event.getPosition());

    if (index < 0)
        return;

    // A right click, or a click on an empty key, skips the press and asks for setup instead.
    if (! event.mods.isRightButtonDown() && isUserKeySetUp (engine.userKeys.keys[index]))
    {
        // Remembered so that mouseUp releases this key even when the pointer has moved off it.
        heldKey = index;

        if (onPress != nullptr)
            onPress (index, now());
        else
            engine.userKeys.press (engine, index, now());

        repaint();
        return;
    }

    if (onSetUp != nullptr)
        onSetUp (index);
}

void UserKeysBar::mouseUp (const juce::MouseEvent&)
{
    // mouseDown sets heldKey only for a real press, so a click that opened setup releases nothing.
    if (heldKey >= 0)
    {
        if (onRelease != nullptr)
            onRelease (heldKey);
        else
            engine.userKeys.release (engine, heldKey);
    }

    heldKey = -1;
    repaint();
}

juce::String UserKeysBar::getTooltip()
{
    return tooltipFor (keyIndexAt (getMouseXYRelative()));
}

juce::String UserKeysBar::tooltipFor (int index)
{
    if (index < 0)
        return "User Keys: click (or press its pad) to switch its plug-ins off and on. Right-click to set one up.";

    const auto& key = engine.userKeys.keys[index];

    if (! isUserKeySetUp (key))
        return "Empty key " + juce::String (index + 1) + ": click to set it up";

    if (key.kind == UserKey::Kind::tap)
    {
        if (key.tempoTargets.empty())
            return "Delay tap: no delays chosen yet (right-click)";

        return "Delay tap: " + juce::String (key.bpm, 1) + " BPM on " + juce::String ((int) key.tempoTargets.size())
               + " delays. Tap with the song.";
    }

    if (key.kind == UserKey::Kind::plugins)
    {
        if (key.plugins.isEmpty())
            return "No plug-ins chosen yet (right-click)";

        const auto listed = key.plugins.size();
        // A listed uid may have no slot in the mixer: with 3 listed and 2 found, the text begins
        // "2 plug-ins on (1 gone)".
        int found = 0;

        for (const auto& uid : key.plugins)
            if (engine.mixer().findSlotByUid (uid, nullptr, nullptr) != nullptr)
                ++found;

        auto text = juce::String (found) + (found == 1 ? " plug-in " : " plug-ins ") + (key.off ? "OFF" : "on");

        if (found < listed)
            text << " (" << (listed - found) << " gone)";

        return text + ". Right-click to change it.";
    }

    auto text = userKeyKindLabel (key.kind);

    if (engine.userKeys.isOn (engine, index))
        text << " (lit)";

    if (key.fKey >= 1)
        text << ". Also F" << key.fKey << " on the keyboard";

    return text + ". Right-click to change it.";
}

void UserKeysBar::timerCallback()
{
    // One tap key with delays is enough, since the whole bar is repainted; without one the timer
    // causes no painting.
    for (const auto& key : engine.userKeys.keys)
    {
        if (key.kind == UserKey::Kind::tap && ! key.tempoTargets.empty())
        {
            ++timerRepaints;
            repaint();
            return;
        }
    }
}

} // namespace tarvik
