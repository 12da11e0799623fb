#include "ui/Typefaces.h"

#include "ui/DrawnSymbols.h"
#include "ui/FontCheck.h"

#include <array>
#include <cmath>

namespace orvelui
{
namespace
{
    struct Slot
    {
        FontBytes bytes;
        juce::Typeface::Ptr typeface;
    };

    std::array<Slot, numTypefaceStyles>& slots()
    {
        static std::array<Slot, numTypefaceStyles> table;
        return table;
    }

    bool isBoldStyle (int style) noexcept
    {
        return style == 2 || style == 4;
    }

    /** Debian's Inter 3.019 files call their weights "Semi Bold" and "Extra
        Light", which the framework reads as bold by the whole word; Inter 4
        writes "SemiBold". The style is renamed the Inter 4 way so that a face's
        weight comes from the face and never from a bold flag. */
    void nameStyleAsInter4 (juce::Typeface& typeface)
    {
        const auto style = typeface.getStyle().removeCharacters (" ");

        if (auto* custom = dynamic_cast<juce::CustomTypeface*> (&typeface); custom != nullptr && style != typeface.getStyle())
            custom->setCharacteristics (typeface.getName(), style, typeface.getAscent(), L' ');
    }

    void drawOneLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font& font, juce::Justification justification)
    {
        if (area.isEmpty())
            return;

        // The framework drops the glyphs that do not fit, but a glyph's outline
        // may still reach past its advance; the clip keeps every pixel inside.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        g.setFont (font);
        g.drawText (text, area, justification, false);
    }
}

void setTypefaceData (FontBytes regular, FontBytes medium, FontBytes semiBold,
                      FontBytes displayLight, FontBytes displaySemiBold)
{
    auto& table = slots();
    const std::array<FontBytes, numTypefaceStyles> bytes { regular, medium, semiBold, displayLight, displaySemiBold };

    for (size_t i = 0; i < table.size(); ++i)
        table[i] = Slot { bytes[i], nullptr };
}

void releaseTypefaces()
{
    for (auto& slot : slots())
        slot.typeface = nullptr;
}

juce::Typeface::Ptr skinTypeface (int style)
{
    if (style < 0 || style >= numTypefaceStyles)
        return nullptr;

    auto& slot = slots()[(size_t) style];

    if (slot.typeface == nullptr && fontBytesLoad (slot.bytes.data, slot.bytes.size))
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (slot.bytes.data, slot.bytes.size);

        // A typeface without a family name is one the framework could not
        // read; such a slot stays empty and is tried again on the next call.
        if (typeface != nullptr && typeface->getName().isNotEmpty())
        {
            nameStyleAsInter4 (*typeface);
            addDrawnSymbols (*typeface, slot.bytes);
            slot.typeface = typeface;
        }
    }

    return slot.typeface;
}

juce::Font skinFont (int style, float size)
{
    if (auto typeface = skinTypeface (style))
        return juce::Font (typeface).withHeight (size);

    return juce::Font (juce::Font::getDefaultSansSerifFontName(), size,
                       isBoldStyle (style) ? juce::Font::bold : juce::Font::plain);
}

juce::Font textFont (float size, int weight)
{
    if (weight >= 600)
        return skinFont (2, size);

    return skinFont (weight >= 500 ? 1 : 0, size);
}

juce::Font displayFont (float size, int weight)
{
    return skinFont (weight >= 500 ? 4 : 1, size);
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Font font, float tracking, juce::Justification justification)
{
    font.setExtraKerningFactor (tracking);
    drawOneLine (g, text, area, font, justification);
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Colour colour, float size, juce::Justification justification)
{
    g.setColour (colour);
    drawOneLine (g, text.toUpperCase(), area, skinFont (2, size).withExtraKerningFactor (0.16f), justification);
}

juce::TextLayout wrappedTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                    float width, float lineSpacing)
{
    juce::AttributedString attributed;
    attributed.setText (text);
    attributed.setFont (font);
    attributed.setColour (colour);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing ((lineSpacing - 1.0f) * font.getHeight());

    juce::TextLayout layout;
    layout.createLayout (attributed, juce::jmax (0.0f, width), 10000000.0f);
    return layout;
}

int textWidth (const juce::String& text, const juce::Font& font)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

} // namespace orvelui
