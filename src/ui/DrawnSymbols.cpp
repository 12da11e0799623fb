#include "ui/DrawnSymbols.h"

#include "ui/FontCheck.h"

#include <optional>

namespace orvelui
{
namespace
{
    constexpr juce::juce_wchar smallDownTriangle = 0x25be, midlineEllipsis = 0x22ef, replacementCharacter = 0xfffd;
    constexpr juce::juce_wchar downTriangle = 0x25bc, middleDot = 0x00b7, ellipsis = 0x2026, diamond = 0x25c6;

    /** The small triangle's size against the face's full one. */
    constexpr float smallTriangleScale = 0.6f;
    /** The question mark's height inside the replacement diamond. */
    constexpr float questionMarkShare = 0.5f;

    /** Holds glyphs made in code, so that the framework's public copy call
        can move them into a typeface loaded from a font file. */
    class SymbolFace : public juce::CustomTypeface
    {
    public:
        explicit SymbolFace (const juce::Typeface& like)
        {
            setCharacteristics (like.getName(), like.getStyle(), like.getAscent(), L' ');
        }

        void add (juce::juce_wchar character, const juce::Path& shape, float advance)
        {
            addGlyph (character, shape, advance);
        }
    };

    struct Shape
    {
        juce::Path path;
        float advance = 0.0f;
    };

    /** The outline and advance of a character the face's map has, in the
        typeface's units (1 is the font height, y grows downwards from the
        baseline). */
    std::optional<Shape> shapeOf (juce::Typeface& typeface, const FontBytes& bytes, juce::juce_wchar character)
    {
        if (! fontHasCharacter (bytes.data, bytes.size, (unsigned long) character))
            return {};

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

        Shape shape;

        if (glyphs.size() != 1 || offsets.size() < 2 || ! typeface.getOutlineForGlyph (glyphs[0], shape.path)
            || shape.path.isEmpty())
            return {};

        shape.advance = offsets[1];
        return shape;
    }

    /** The face's down triangle made smaller about its middle height, with
        the face's side bearings kept. */
    Shape smallTriangle (const Shape& full)
    {
        const auto bounds = full.path.getBounds();
        const auto bearing = juce::jmax (0.0f, bounds.getX());

        Shape small;
        small.path = full.path;
        small.path.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                                       .scaled (smallTriangleScale)
                                       .translated (bearing + bounds.getWidth() * smallTriangleScale / 2.0f,
                                                    bounds.getCentreY()));
        small.advance = bounds.getWidth() * smallTriangleScale + 2.0f * bearing;
        return small;
    }

    /** The face's ellipsis raised until its dots sit where the middle dot does. */
    Shape raisedEllipsis (const Shape& dots, const Shape& dot)
    {
        Shape raised = dots;
        raised.path.applyTransform (juce::AffineTransform::translation (
            0.0f, dot.path.getBounds().getCentreY() - dots.path.getBounds().getCentreY()));
        return raised;
    }

    /** The face's diamond with its question mark cut out of the middle. */
    Shape diamondWithQuestion (const Shape& solid, const Shape& question)
    {
        const auto outer = solid.path.getBounds();
        const auto mark = question.path.getBounds();
        const auto scale = outer.getHeight() * questionMarkShare / juce::jmax (mark.getHeight(), 0.001f);

        Shape cut = solid;
        cut.path.addPath (question.path, juce::AffineTransform::translation (-mark.getCentreX(), -mark.getCentreY())
                                             .scaled (scale)
                                             .translated (outer.getCentreX(), outer.getCentreY()));
        // The mark lies wholly inside the diamond: even-odd filling makes it a hole.
        cut.path.setUsingNonZeroWinding (false);
        return cut;
    }
}

const std::vector<juce::juce_wchar>& drawnSymbolCharacters()
{
    static const std::vector<juce::juce_wchar> characters { smallDownTriangle, midlineEllipsis, replacementCharacter };
    return characters;
}

int addDrawnSymbols (juce::Typeface& typeface, FontBytes bytes)
{
    auto* target = dynamic_cast<juce::CustomTypeface*> (&typeface);

    if (target == nullptr)
        return 0;

    // The shapes come from a second typeface of the same bytes, so the
    // target has loaded no glyph of its own when the new ones are copied in
    // (the copy measures pairs with every glyph already there).
    const auto source = juce::Typeface::createSystemTypefaceFor (bytes.data, bytes.size);

    if (source == nullptr)
        return 0;

    const auto lacks = [&bytes] (juce::juce_wchar c) { return ! fontHasCharacter (bytes.data, bytes.size, (unsigned long) c); };
    SymbolFace symbols (typeface);
    std::vector<juce::juce_wchar> made;

    if (lacks (smallDownTriangle))
        if (const auto full = shapeOf (*source, bytes, downTriangle))
            {
                const auto small = smallTriangle (*full);
                symbols.add (smallDownTriangle, small.path, small.advance);
                made.push_back (smallDownTriangle);
            }

    if (lacks (midlineEllipsis))
        if (const auto dots = shapeOf (*source, bytes, ellipsis))
            if (const auto dot = shapeOf (*source, bytes, middleDot))
            {
                const auto raised = raisedEllipsis (*dots, *dot);
                symbols.add (midlineEllipsis, raised.path, raised.advance);
                made.push_back (midlineEllipsis);
            }

    if (lacks (replacementCharacter))
        if (const auto solid = shapeOf (*source, bytes, diamond))
            if (const auto question = shapeOf (*source, bytes, '?'))
            {
                const auto cut = diamondWithQuestion (*solid, *question);
                symbols.add (replacementCharacter, cut.path, cut.advance);
                made.push_back (replacementCharacter);
            }

    // The copy also sets the target's ascent to the source's, which is the
    // target's own; its name and style stay.
    for (const auto c : made)
        target->addGlyphsFromOtherTypeface (symbols, c, 1);

    return (int) made.size();
}

} // namespace orvelui
