/*
 * Turns design colours into the shown colours of the current skin and recolours live components
 * when the skin changes. skinColour records the design colours it is given, up to a cap. applySkin
 * maps the palette and those records under both the old and the new skin, which gives a table from
 * old shown value to new, and rewrites matching colour overrides through the component trees. Both
 * sides start from the design value, so rounding does not build up over repeated switches. setSkin
 * alone refreshes the palette and runs the callback, but leaves component overrides as they are.
 */
#include "ui/Skins.h"

#include "ui/LookAndFeel.h"

#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace orvelui
{
namespace
{
    std::atomic<int> skinIndex { 0 };

    /** The design colours that have been shown, so a switch can find their old
        shown values inside component colour overrides. */
    struct Registry
    {
        std::mutex mutex;
        std::unordered_set<juce::uint32> colours;
    };

    Registry& registry()
    {
        // Built on first use, so a call made during another file's static initialisation still
        // finds a constructed registry.
        static Registry instance;
        return instance;
    }

    // Input brightnesses shared by the four maps below, matched by index. They must rise strictly,
    // because mapBrightness divides by the gap between neighbours.
    constexpr std::array<float, 12> knots { 0.0f, 0.035f, 0.067f, 0.09f, 0.12f, 0.165f, 0.25f, 0.33f, 0.43f, 0.64f, 0.93f, 1.0f };

    // Rises to 0.96 and then falls, so dark surfaces turn light while light text turns dark.
    constexpr std::array<float, 12> brightMap { 0.70f, 0.74f, 0.79f, 0.83f, 0.87f, 0.92f, 0.96f, 0.80f, 0.55f, 0.38f, 0.13f, 0.08f };
    constexpr std::array<float, 12> greyMap   { 0.12f, 0.15f, 0.18f, 0.235f, 0.28f, 0.37f, 0.62f, 0.72f, 0.84f, 0.92f, 0.96f, 1.0f };
    constexpr std::array<float, 12> slateMap  { 0.11f, 0.13f, 0.16f, 0.18f, 0.24f, 0.36f, 0.42f, 0.55f, 0.68f, 0.84f, 0.93f, 1.0f };
    constexpr std::array<float, 12> blackMap  { 0.0f, 0.0f, 0.015f, 0.04f, 0.075f, 0.13f, 0.24f, 0.38f, 0.52f, 0.72f, 0.95f, 1.0f };

    float mapBrightness (const std::array<float, 12>& values, float v) noexcept
    {
        if (v <= 0.0f)
            return values[0];

        for (size_t i = 1; i < knots.size(); ++i)
        {
            if (v <= knots[i])
            {
                // Linear between two knots. For 0.2 in greyMap, t is 0.035 / 0.085 = 0.41, giving
                // 0.37 + 0.41 * 0.25 = 0.47.
                const auto t = (v - knots[i - 1]) / (knots[i] - knots[i - 1]);
                return values[i - 1] + t * (values[i] - values[i - 1]);
            }
        }

        return values.back();
    }

    int clampSkin (int index) noexcept
    {
        return juce::jlimit (0, numSkins - 1, index);
    }

    // The float alpha serves the threshold tests; the byte is passed on so that unchanged opacity
    // stays exact.
    struct Hsb
    {
        float h, s, v, a;
        juce::uint8 alpha;
    };

    Hsb hsbOf (juce::Colour c) noexcept
    {
        float h = 0, s = 0, v = 0;
        c.getHSB (h, s, v);
        return { h, s, v, c.getFloatAlpha(), c.getAlpha() };
    }

    juce::uint32 argb (juce::Colour c) noexcept { return c.getARGB(); }

    juce::uint32 remapBright (juce::Colour c, const Hsb& x)
    {
        if (x.s >= 0.12f && x.v >= 0.3f)
        {
            if (x.v <= 0.75f)
                return argb (c);

            // Pale tints would fade on a light surface, so they are deepened: accentLight goes
            // from saturation 0.34 and brightness 0.96 to 0.95 and 0.45.
            if (x.s < 0.45f)
                return argb (juce::Colour (x.h, juce::jmin (x.s * 2.2f + 0.2f, 1.0f), 0.45f, x.alpha));

            return argb (juce::Colour (x.h, x.s, x.v * 0.82f, x.alpha));
        }

        // Translucent white lines would vanish on light surfaces, so they become black: hairline's
        // alpha of 0.055 turns into 0.06.
        if (x.v >= 0.9f && x.s < 0.12f && x.a < 0.999f)
            return argb (juce::Colours::black.withAlpha (juce::jmin (x.a * 1.1f, 1.0f)));

        if (x.v <= 0.05f && x.a < 0.999f)
            return argb (juce::Colours::black.withAlpha (x.a * 0.45f));

        return argb (juce::Colour (x.h, x.s * 0.22f, mapBrightness (brightMap, x.v), x.alpha));
    }

    juce::uint32 remapGreyOrSlate (juce::Colour c, const Hsb& x, bool slate)
    {
        if (x.s >= 0.2f && x.v >= 0.3f)
            return argb (c);

        // Surfaces stay darker than text in these skins, so translucent light and dark overlays
        // keep working unchanged.
        if (x.a < 0.999f && (x.v >= 0.9f || x.v <= 0.05f))
            return argb (c);

        const auto mapped = mapBrightness (slate ? slateMap : greyMap, x.v);

        if (x.v < 0.3f && x.s >= 0.3f)
            return argb (juce::Colour (x.h, x.s * 0.45f, mapped, x.alpha));

        // Slate replaces the hue with one fixed blue, weaker on light colours so that text stays
        // nearly neutral.
        if (slate)
            return argb (juce::Colour (0.585f, x.v > 0.6f ? 0.03f : 0.12f, mapped, x.alpha));

        return argb (juce::Colour (x.h, 0.0f, mapped, x.alpha));
    }

    juce::uint32 remapBlack (juce::Colour c, const Hsb& x)
    {
        if (x.a < 0.999f)
        {
            // Light overlays are strengthened to show on near-black surfaces; the 0.5 cap takes
            // hold from an alpha of about 0.23.
            if (x.v >= 0.9f && x.s < 0.12f)
                return argb (juce::Colours::white.withAlpha (juce::jmin (x.a * 2.2f, 0.5f)));

            if (x.v <= 0.05f)
                return argb (c);
        }

        if (x.s >= 0.2f && x.v >= 0.3f)
            return argb (c);

        // Dark tints keep half their saturation, other colours up to 0.6 brightness become
        // neutral, and lighter ones keep theirs.
        const auto saturation = (x.v < 0.3f && x.s >= 0.3f) ? x.s * 0.5f
                              : (x.v <= 0.6f ? 0.0f : x.s);

        return argb (juce::Colour (x.h, saturation, mapBrightness (blackMap, x.v), x.alpha));
    }

    /** Palette design colours that a switch always maps: all but onAccent and
        bgInset, in palette order. */
    constexpr size_t numMappedPaletteColours = 18;

    void collectOverrides (juce::Component& component, const ColourMap& map,
                           std::vector<std::pair<int, juce::uint32>>& changes)
    {
        changes.clear();

        for (const auto& property : component.getProperties())
        {
            const auto name = property.name.toString();

            if (! name.startsWith ("jcclr_") || ! (property.value.isInt() || property.value.isInt64()))
                continue;

            // The framework stores an override's ARGB as a signed int, so opaque colours are
            // negative; the casts restore the bits, for example -1 to 0xffffffff.
            const auto value = (juce::uint32) (juce::int64) property.value;
            const auto found = map.find (value);

            if (found != map.end() && found->second != value)
                changes.emplace_back (name.substring (6).getHexValue32(), found->second);
        }
    }
}

const std::array<SkinPalette::Entry, 20>& SkinPalette::entries()
{
    // Design values are held apart from the palette members because setSkin overwrites those.
    // onAccent and bgInset must stay last, since applySkin takes the first 18 entries by index.
    static const std::array<Entry, 20> list { {
        { &bgDeep, 0xff09090a }, { &bgWindow, 0xff111110 }, { &bgPanel, 0xff171614 },
        { &bgControl, 0xff1f1d1a }, { &bgRaised, 0xff2a2824 }, { &hairline, 0x0effffff },
        { &outline, 0x1affffff }, { &text, 0xffeee9e0 }, { &textDim, 0xffa9a296 },
        { &textMuted, 0xff6e685e }, { &accent, 0xffddb66e }, { &accentLight, 0xfff5dda2 },
        { &accentDeep, 0xffa97a31 }, { &accentPale, 0xfff3e2b8 }, { &good, 0xff52d3a3 },
        { &textQuiet, 0xff9d978d }, { &warn, 0xffe7a33e }, { &danger, 0xfff05a52 },
        { &onAccent, 0xff1b160d }, { &bgInset, 0xff0b0b0a } } };
    return list;
}

juce::uint32 remapColour (int skin, juce::uint32 design)
{
    const juce::Colour c (design);

    switch (clampSkin (skin))
    {
        case 1:  return remapBright (c, hsbOf (c));
        case 2:  return remapGreyOrSlate (c, hsbOf (c), false);
        case 3:  return remapGreyOrSlate (c, hsbOf (c), true);
        case 4:  return remapBlack (c, hsbOf (c));
        default: return design;
    }
}

juce::uint32 skinColour (juce::uint32 design)
{
    {
        auto& reg = registry();
        const std::lock_guard<std::mutex> lock (reg.mutex);

        // At the cap a new colour is still mapped below, just not recorded.
        if (reg.colours.size() < maxRegisteredColours)
            reg.colours.insert (design);
    }

    return remapColour (skinIndex.load (std::memory_order_relaxed), design);
}

void setSkin (int index)
{
    // Stored before the loop, because skinColour reads the index for each entry.
    skinIndex.store (clampSkin (index));

    for (const auto& entry : SkinPalette::entries())
        *entry.colour = juce::Colour (entry.colour == &SkinPalette::onAccent ? entry.design : skinColour (entry.design));

    // Runs once the whole palette is new, but in applySkin still before any component is
    // recoloured.
    if (auto& callback = skinCallbacks())
        callback();
}

void applySkin (int index, LookAndFeel& lookAndFeel)
{
    juce::Array<juce::Component*> topLevel;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        topLevel.add (desktop.getComponent (i));

    applySkin (index, lookAndFeel, topLevel);
}

void applySkin (int index, LookAndFeel& lookAndFeel, const juce::Array<juce::Component*>& topLevel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto newSkin = clampSkin (index);
    // Read before setSkin replaces it, as the map's keys are the colours shown under the old skin.
    const auto oldSkin = currentSkin();

    if (newSkin == oldSkin)
        return;

    ColourMap map;
    {
        auto& reg = registry();
        const std::lock_guard<std::mutex> lock (reg.mutex);
        const auto& palette = SkinPalette::entries();

        for (size_t i = 0; i < numMappedPaletteColours; ++i)
            reg.colours.insert (palette[i].design);

        const auto addDesign = [&] (juce::uint32 design)
        {
            // emplace keeps the first entry for a key, so palette colours win when two designs
            // look alike: under Black, 0xff000000 and 0xff080808 both show as 0xff000000.
            // remapColour is used since skinColour would lock the held mutex again.
            map.emplace (remapColour (oldSkin, design), remapColour (newSkin, design));
        };

        for (size_t i = 0; i < numMappedPaletteColours; ++i)
            addDesign (palette[i].design);

        for (auto design : reg.colours)
            addDesign (design);
    }

    // The lock must be released by now, because setSkin takes it through skinColour. The palette
    // has to be new before updateColours reads it.
    setSkin (newSkin);
    lookAndFeel.updateColours();

    for (auto* component : topLevel)
    {
        if (component == nullptr)
            continue;

        // Overrides change before the look-and-feel message goes out, so components that react to
        // it find the new colours.
        remapComponentColours (*component, map);

        if (auto* window = dynamic_cast<juce::ResizableWindow*> (component))
        {
            const auto id = juce::ResizableWindow::backgroundColourId;
            const auto background = lookAndFeel.isColourSpecified (id) ? lookAndFeel.findColour (id) : juce::Colours::black;
            window->setColour (id, background);
            // Opacity follows the new background, as an opaque window promises to fill its whole
            // area.
            window->setOpaque (background.isOpaque());
            window->repaint();
        }

        component->sendLookAndFeelChange();
        component->repaint();
    }
}

int currentSkin() noexcept
{
    return skinIndex.load();
}

bool isBrightSkin() noexcept
{
    return currentSkin() == 1;
}

juce::String skinName (int index)
{
    // The order must match the cases in remapColour, where 0 is the default that returns the
    // design colour.
    static const char* const names[] = { "Dark", "Bright", "Grey", "Slate", "Black" };
    return names[clampSkin (index)];
}

std::function<void()>& skinCallbacks()
{
    // There is a single slot, so assigning a new function replaces the earlier one.
    static std::function<void()> callback;
    return callback;
}

void remapComponentColours (juce::Component& component, const ColourMap& map)
{
    // The overrides are collected before any is set: setting one changes the
    // property set that is being read.
    std::vector<std::pair<int, juce::uint32>> changes;
    collectOverrides (component, map, changes);

    for (const auto& [colourId, colour] : changes)
        component.setColour (colourId, juce::Colour (colour));

    // Each component is looked up once per switch, so a new colour that is also a key in the map
    // is not mapped again.
    for (auto* child : component.getChildren())
        remapComponentColours (*child, map);
}

size_t registeredColourCount()
{
    auto& reg = registry();
    const std::lock_guard<std::mutex> lock (reg.mutex);
    // Can exceed maxRegisteredColours, because applySkin inserts the palette colours without
    // checking the cap.
    return reg.colours.size();
}

} // namespace orvelui
