/*
 * Draws the framework's standard widgets in the current skin's colours and typefaces. Colours
 * reach the screen in two ways: updateColours copies a table into the framework for widgets and
 * base class code that look colours up by id, and the drawing methods mostly read the palette
 * directly as they paint. After a skin change the table is stale until updateColours runs again,
 * while the direct reads follow at once. Components choose variants through named properties or
 * colours of their own, and sliders take their drawn position from SliderMotion instead of the
 * position the framework passes in.
 */
#include "ui/LookAndFeel.h"

#include "ui/KitDrawing.h"
#include "ui/Skins.h"
#include "ui/SliderMotion.h"
#include "ui/Typefaces.h"

namespace orvelui
{
namespace
{
    // A component opts in by setting a property of this name to true: the first gives a button the
    // accent face and the heavier font, the second is handed to drawKnob for a rotary slider.
    const juce::Identifier primaryProperty ("primary");
    const juce::Identifier bipolarProperty ("bipolar");

    // The alpha is set after the skin has converted the opaque colour, so the result has exactly
    // the alpha asked for, out of 255.
    juce::Colour shownBlack (int alpha = 255)  { return shown (0xff000000).withAlpha ((juce::uint8) alpha); }
    juce::Colour shownWhite (int alpha = 255)  { return shown (0xffffffff).withAlpha ((juce::uint8) alpha); }

    // Keeps sizes valid for components smaller than their insets: a scroll bar 3 px wide less 4
    // gives 0 and not -1.
    float atLeastZero (float value) { return juce::jmax (0.0f, value); }
}

LookAndFeel::LookAndFeel()
{
    // The qualified name spells out that this class's own version runs; a constructor cannot reach
    // an override in a derived class.
    LookAndFeel::updateColours();
}

// Run again after each skin change, because setColour stores finished colours and not references
// to the palette. A repeated id replaces the earlier entry, so calling this any number of times is
// harmless. Colours set on a single component are kept apart and still win over this table.
void LookAndFeel::updateColours()
{
    // The framework clears its typeface cache when this face changes.
    setDefaultSansSerifTypeface (skinTypeface (0));

    using P = SkinPalette;
    // Shared by the text editor on a dark skin and by a label while it is being edited, so that
    // both look alike.
    const auto well = shown (0xff0b0b0a);

    const std::initializer_list<std::pair<int, juce::Colour>> colours {
        { juce::ResizableWindow::backgroundColourId, P::bgWindow },
        { juce::TextButton::buttonColourId, P::bgControl },
        { juce::TextButton::buttonOnColourId, P::accent },
        { juce::TextButton::textColourOffId, P::text },
        { juce::TextButton::textColourOnId, P::onAccent },
        { juce::ComboBox::backgroundColourId, P::bgControl },
        { juce::ComboBox::textColourId, P::text },
        { juce::ComboBox::outlineColourId, P::outline },
        { juce::ComboBox::arrowColourId, P::textDim },
        { juce::PopupMenu::backgroundColourId, P::bgPanel },
        { juce::PopupMenu::textColourId, P::text },
        { juce::PopupMenu::headerTextColourId, P::textMuted },
        { juce::PopupMenu::highlightedBackgroundColourId, shown (0xff2a2416) },
        { juce::PopupMenu::highlightedTextColourId, P::accentPale },
        { juce::Label::textColourId, P::text },
        { juce::ListBox::backgroundColourId, P::bgPanel },
        { juce::ListBox::textColourId, P::text },
        { juce::TextEditor::backgroundColourId, isBrightSkin() ? juce::Colour (brightEditorBackground) : well },
        { juce::TextEditor::textColourId, P::text },
        { juce::TextEditor::outlineColourId, P::outline },
        { juce::TextEditor::focusedOutlineColourId, P::accent },
        { juce::TextEditor::highlightColourId, P::accent.withAlpha ((juce::uint8) 89) },
        { juce::CaretComponent::caretColourId, P::accent },
        { juce::AlertWindow::backgroundColourId, P::bgPanel },
        { juce::AlertWindow::textColourId, P::text },
        { juce::AlertWindow::outlineColourId, P::outline },
        { juce::ScrollBar::thumbColourId, P::bgRaised },
        { juce::ToggleButton::textColourId, P::text },
        { juce::ToggleButton::tickColourId, P::accent },
        { juce::ToggleButton::tickDisabledColourId, P::textMuted },
        { juce::Slider::thumbColourId, P::accent },
        { juce::Slider::trackColourId, P::bgRaised },
        { juce::Slider::backgroundColourId, P::bgControl },
        { juce::Slider::textBoxTextColourId, P::text },
        { juce::Slider::textBoxOutlineColourId, P::outline },
        { juce::GroupComponent::textColourId, P::textMuted },
        { juce::GroupComponent::outlineColourId, P::outline },
        { juce::TooltipWindow::backgroundColourId, P::bgControl },
        { juce::TooltipWindow::textColourId, P::text },
        { juce::TooltipWindow::outlineColourId, P::outline },
        { juce::Label::backgroundWhenEditingColourId, well },
        { juce::Label::textWhenEditingColourId, P::text },
        { juce::Label::outlineWhenEditingColourId, P::accent },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts that ask for the default sans serif name are redirected; a font with a name of
    // its own goes to the base class. The style test is case sensitive, so "Bold" and "Bold
    // Italic" take face 2 and any style without that word takes face 0. A null face falls through
    // to the base class too.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto typeface = skinTypeface (font.getTypefaceStyle().contains ("Bold") ? 2 : 0))
            return typeface;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
int LookAndFeel::getDefaultScrollbarWidth()
{
    return 10;
}

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                 bool isMouseOver, bool isMouseDown)
{
    auto colour = SkinPalette::bgRaised;

    if (isMouseOver || isMouseDown)
        colour = colour.brighter (0.25f);

    // The thumb runs along the bar's long axis and is inset by 2 px on each side across it. At the
    // default thickness of 10 it is 6 px thick, so the corner radius of 3 rounds its ends fully.
    const auto thumb = isScrollbarVertical
        ? juce::Rectangle<float> ((float) x + 2.0f, (float) thumbStartPosition, atLeastZero ((float) width - 4.0f), (float) thumbSize)
        : juce::Rectangle<float> ((float) thumbStartPosition, (float) y + 2.0f, (float) thumbSize, atLeastZero ((float) height - 4.0f));

    // Alpha is set after brightening, so the thumb is equally see-through in both states, at about
    // 90 %.
    g.setColour (colour.withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (thumb, 3.0f);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // The body is 1 px smaller than the button and starts at 0.5, which leaves half a pixel around
    // it. A button of 100 x 31 gives w 99, h 30 and r = min (15, 8) = 8.
    const auto h = atLeastZero ((float) button.getHeight() - 1.0f);
    const auto w = atLeastZero ((float) button.getWidth() - 1.0f);
    const auto r = buttonCornerRadius (h);
    const auto enabled = button.isEnabled(); // false when a parent is disabled too
    const auto primary = hasFlag (button, primaryProperty);
    const auto toggled = button.getToggleState();
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);

    // There are three faces: the plain one here, and below it a toggled button's own colour or the
    // accent gradient. A primary button has the accent face even when it is not toggled.
    if (! primary && ! toggled)
    {
        const auto top = shown (highlighted && enabled ? 0xff302d29 : 0xff2a2825);
        g.setColour (shownBlack());
        // The black plate fills the whole button under the body, so its uncovered half pixel
        // becomes a dark rim. Its radius is larger by the same half pixel to keep the rim even
        // around the corners.
        g.fillRoundedRectangle (0.0f, 0.0f, w + 1.0f, h + 1.0f, r + 0.5f);
        g.setGradientFill (juce::ColourGradient (top, 0.5f, 0.5f, shown (0xff1e1c1a), 0.5f, h + 0.5f, false));
        g.fillRoundedRectangle (body, r);
        g.setColour (shownWhite (18));
        // The highlight starts and ends where the rounded corners do, so it stays on the straight
        // part of the top edge.
        g.drawLine (r + 0.5f, 1.5f, w + 0.5f - r, 1.5f, 1.0f);

        if (down)
        {
            g.setColour (shownBlack (64));
            g.fillRoundedRectangle (body, r);
        }
    }
    else
    {
        // isColourSpecified looks at the button alone. findColour would always find something,
        // since updateColours sets this id for everyone, so without the test the accent gradient
        // would never be used for toggled buttons.
        if (toggled && button.isColourSpecified (juce::TextButton::buttonOnColourId))
        {
            const auto own = button.findColour (juce::TextButton::buttonOnColourId);
            g.setColour (own.withAlpha (highlighted ? 0.35f : 0.22f));
            // The glow goes down before the body and 2 px lower, so that the body covers all but
            // its lower edge.
            g.fillRoundedRectangle (0.5f, 2.5f, w, h, r);
            g.setGradientFill (juce::ColourGradient (own.brighter (0.08f), 0.5f, 0.5f, own.darker (0.2f), 0.5f, h + 0.5f, false));
        }
        else
        {
            g.setColour (SkinPalette::accent.withAlpha (highlighted ? 0.35f : 0.22f));
            g.fillRoundedRectangle (0.5f, 2.5f, w, h, r);
            g.setGradientFill (accentGradient (body));
        }

        // Fills with the gradient that the branch above set last; a setColour in between would
        // replace it.
        g.fillRoundedRectangle (body, r);
        g.setColour (shownWhite (0x66));
        g.drawLine (r + 0.5f, 1.5f, w + 0.5f - r, 1.5f, 1.0f);

        if (down)
        {
            g.setColour (shownBlack (31));
            g.fillRoundedRectangle (body, r);
        }
    }

    // A veil of the window colour at 140 of 255 fades whichever face was drawn, so the faces need
    // no disabled colours of their own. The text is drawn later and dims itself.
    if (! enabled)
    {
        g.setColour (SkinPalette::bgWindow.withAlpha ((juce::uint8) 140));
        g.fillRoundedRectangle (body, r);
    }
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The size follows the height up to a limit: a height of 20 gives 11, and from 23 upwards it
    // stays at 12.5.
    return skinFont (hasFlag (button, primaryProperty) ? 2 : 1, juce::jmin ((float) buttonHeight / 2.0f + 1.0f, 12.5f));
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto enabled = button.isEnabled();
    const auto toggled = button.getToggleState();
    juce::Colour colour;

    // The colour must suit the face that drawButtonBackground chose, so the conditions follow the
    // same split. A button's own on colour counts only while it is toggled, and its own off colour
    // only on the plain face; a primary button that is not toggled therefore gets onAccent
    // whatever its own colours are.
    if (hasFlag (button, primaryProperty) || toggled)
        colour = toggled && button.isColourSpecified (juce::TextButton::textColourOnId)
                   ? button.findColour (juce::TextButton::textColourOnId)
                   : SkinPalette::onAccent;
    else if (button.isColourSpecified (juce::TextButton::textColourOffId))
        colour = button.findColour (juce::TextButton::textColourOffId);
    else
        colour = enabled ? SkinPalette::text : SkinPalette::textMuted;

    // Multiplies the alpha instead of setting it, so a colour that is already see-through gets
    // fainter still. Plain text without its own colour is both muted and faded.
    if (! enabled)
        colour = colour.withMultipliedAlpha (0.6f);

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // One line with 6 px kept free on either side; text that is too long is squeezed to 85 % of
    // its width at most before it is shortened.
    g.drawFittedText (button.getButtonText(), 6, 0, juce::jmax (0, button.getWidth() - 12), button.getHeight(),
                      juce::Justification::centred, 1, 0.85f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto height = (float) button.getHeight();
    const auto s = toggleBoxSize (height);
    // The box is centred vertically: a height of 24 gives s 16 and a top at 4, a height of 14
    // gives s 10 and a top at 2.
    const juce::Rectangle<float> box (2.0f, (height - s) / 2.0f, s, s);

    if (button.getToggleState())
    {
        g.setGradientFill (accentGradient (box));
        g.fillRoundedRectangle (box, 4.0f);

        juce::Path tick;
        // The tick's points are fractions of the box side, so it scales with the box. For s 16 and
        // a box at (2, 4) it runs from (6, 12) down to (8.88, 15.52) and up to (14.16, 8.48).
        tick.startNewSubPath (box.getX() + 0.25f * s, box.getY() + 0.5f * s);
        tick.lineTo (box.getX() + 0.43f * s, box.getY() + 0.72f * s);
        tick.lineTo (box.getX() + 0.76f * s, box.getY() + 0.28f * s);
        g.setColour (SkinPalette::onAccent);
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        g.setColour (shown (0xff0b0b0a));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (highlighted ? SkinPalette::textMuted : SkinPalette::outline);
        // A stroke lies half on each side of its path, so the inset of 0.5 keeps the 1 px line
        // within the box.
        g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
    }

    g.setColour (button.isEnabled() ? SkinPalette::text : SkinPalette::textMuted);
    g.setFont (skinFont (1, 12.5f));
    // The box ends at s + 2, which leaves 7 px before the text; a box of 16 puts the text at 25.
    const auto textX = (int) (s + 9.0f);
    g.drawFittedText (button.getButtonText(), textX, 0, juce::jmax (0, button.getWidth() - textX), button.getHeight(),
                      juce::Justification::centredLeft, 2);
}

//==============================================================================
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Looked up through the editor and not taken from the palette, so that an editor with its own
    // background keeps it.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor has no outline at all, just its background.
    if (! editor.isEnabled())
        return;

    const juce::Rectangle<float> outline (0.5f, 0.5f, atLeastZero ((float) width - 1.0f), atLeastZero ((float) height - 1.0f));

    // A read-only editor can hold the focus for selecting and copying, but keeps the plain outline
    // because typing does nothing there.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRoundedRectangle (outline, 6.0f, 1.5f);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRoundedRectangle (outline, 6.0f, 1.0f);
    }
}

//==============================================================================
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& textLayout)
{
    g.fillAll (SkinPalette::bgPanel);
    g.setColour (SkinPalette::outline);
    g.drawRect (alert.getLocalBounds(), 1);
    g.setColour (SkinPalette::accent);
    // A short accent bar on the top edge, 14 px in, as on a new lesson's card.
    g.fillRect (14, 0, 26, 2);
    g.setColour (SkinPalette::text);
    textLayout.draw (g, textArea.toFloat());
}

juce::Font LookAndFeel::getAlertWindowTitleFont()   { return skinFont (2, 15.0f); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return skinFont (0, 13.5f); }
juce::Font LookAndFeel::getAlertWindowFont()        { return skinFont (0, 13.0f); }

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (SkinPalette::bgPanel);
    g.setColour (SkinPalette::outline);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour* textColour)
{
    // Separators are drawn here as a 1 px line inset by 8 on both sides. Other items go to the
    // base class, which takes its colours from the updateColours table and its font from
    // getPopupMenuFont.
    if (isSeparator)
    {
        g.setColour (SkinPalette::outline);
        g.fillRect (area.getX() + 8, area.getCentreY(), juce::jmax (0, area.getWidth() - 16), 1);
        return;
    }

    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return skinFont (1, 13.0f);
}

void LookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.fillAll (SkinPalette::bgDeep);
    g.setColour (SkinPalette::outline);
    g.fillRect (0, height - 1, width, 1);
}

int LookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent&, int, const juce::String& itemText)
{
    // Must measure with the font that drawMenuBarItem draws with, or items would be squeezed or
    // too wide. The text is centred, so the 22 gives 11 px on each side.
    return textWidth (itemText, skinFont (1, 13.0f)) + 22;
}

juce::Font LookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return skinFont (1, 13.0f);
}

void LookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                   bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    const juce::Rectangle<float> background (0.0f, 2.0f, (float) width, atLeastZero ((float) height - 4.0f));
    auto textColour = SkinPalette::text;

    // An open menu wins over a mouse that is merely over the item: it gets the raised background
    // and is the one state that changes the text colour.
    if (isMenuOpen || isMouseOverItem)
    {
        g.setColour (isMenuOpen ? SkinPalette::bgRaised : SkinPalette::bgControl);
        g.fillRoundedRectangle (background, 4.0f);

        if (isMenuOpen)
            textColour = SkinPalette::accentPale;
    }

    g.setColour (textColour);
    g.setFont (skinFont (1, 13.0f));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, atLeastZero ((float) width - 1.0f), atLeastZero ((float) height - 1.0f));
    g.setColour (shown (0xff1c1b19));
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (SkinPalette::outline);
    g.drawRoundedRectangle (area, 7.0f, 1.0f);

    const auto w = (float) width, midY = (float) height / 2.0f;
    juce::Path arrow;
    // The arrow hangs from the right edge and ignores the button area passed in. At a width of 100
    // it spans 84 to 92 with its tip at 88, 5 px below its top.
    arrow.addTriangle (w - 16.0f, midY - 2.0f, w - 8.0f, midY - 2.0f, w - 12.0f, midY + 3.0f);
    g.setColour (box.isEnabled() ? SkinPalette::textDim : SkinPalette::textMuted);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return skinFont (1, 12.5f);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    const juce::Rectangle<float> area ((float) x, (float) y, atLeastZero ((float) width), atLeastZero ((float) height));
    const auto enabled = slider.isEnabled();
    const auto hover = slider.isMouseOverOrDragging();

    // Just these two styles have the kit's own look. Bars and sliders with several thumbs go to
    // the base class, which needs the framework's positions.
    if (style == juce::Slider::LinearVertical)
        drawVerticalFader (g, area, SliderMotion::shownProportion (slider), enabled, hover);
    else if (style == juce::Slider::LinearHorizontal)
        drawHorizontalSlider (g, area, SliderMotion::shownProportion (slider), enabled, hover, slider);
    else
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void LookAndFeel::drawVerticalFader (juce::Graphics& g, juce::Rectangle<float> area, float p, bool enabled, bool hover)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = x + w / 2.0f;
    // Proportion 1 is at the top and y grows downwards, hence 1 - p. With y 10, h 200 and p 0.75
    // the cap's centre is at 60.
    const auto ty = y + (1.0f - p) * h;

    g.setColour (shown (0xff050505));
    g.fillRoundedRectangle (cx - 2.5f, y, 5.0f, h, 2.0f);
    g.setColour (SkinPalette::hairline);
    g.drawLine (cx - 2.5f, y + h + 0.5f, cx + 2.5f, y + h + 0.5f, 1.0f);

    // A width of 20 gives a cap of 18 x 24, and a width of 40 reaches both limits with 26 x 36.
    const auto cap = faderCapSize (w);
    const auto cw = cap.x, ch = cap.y;
    // The cap is centred on the value, so at either end half of it reaches past the track.
    const auto ct = ty - ch / 2.0f, cl = cx - cw / 2.0f;

    g.setColour (shownBlack (191));
    g.fillRoundedRectangle (cl - 1.0f, ct + 3.0f, cw + 2.0f, ch + 2.0f, 5.0f);

    // The two stops close to the middle make a quick step from the lighter to the darker tone,
    // which reads as an edge across the cap. Hovering lightens just the top colour.
    juce::ColourGradient body (shown (hover ? 0xff4f4b45 : 0xff47443e), cl, ct, shown (0xff2b2925), cl, ct + ch, false);
    body.addColour (0.48, shown (0xff2b2925));
    body.addColour (0.52, shown (0xff1f1d1a));
    g.setGradientFill (body);
    g.fillRoundedRectangle (cl, ct, cw, ch, 4.0f);
    g.setColour (shownBlack());
    g.drawRoundedRectangle (cl, ct, cw, ch, 4.0f, 1.0f);

    g.setColour (shownWhite (46));
    g.drawLine (cl + 4.0f, ct + 1.2f, cl + cw - 4.0f, ct + 1.2f, 1.0f);

    g.setColour (shownBlack (89));

    // Grip lines in pairs above and below the centre. On a cap 24 high they lie about 4 and 6 px
    // away, and even at the minimum of 18 the inner ones are 3.06 px away, clear of the mark's 2
    // px.
    for (auto k : { -0.25f, -0.17f, 0.17f, 0.25f })
        g.drawLine (cl + 5.0f, ty + ch * k, cl + cw - 5.0f, ty + ch * k, 1.0f);

    // The value mark is a faint band 4 px high with a solid line of 2 px on top, both centred on
    // ty, the exact position of the value.
    const auto mark = enabled ? SkinPalette::accentPale : SkinPalette::textMuted;
    g.setColour (mark.withAlpha ((juce::uint8) 89));
    g.fillRect (cl + 2.5f, ty - 2.0f, atLeastZero (cw - 5.0f), 4.0f);
    g.setColour (mark);
    g.fillRect (cl + 3.0f, ty - 1.0f, atLeastZero (cw - 6.0f), 2.0f);
}

void LookAndFeel::drawHorizontalSlider (juce::Graphics& g, juce::Rectangle<float> area, float p, bool enabled, bool hover,
                                        juce::Slider& slider)
{
    const auto x = area.getX(), w = area.getWidth();
    const auto cy = area.getCentreY();
    const auto tx = x + p * w;

    g.setColour (shown (0xff050505));
    g.fillRoundedRectangle (x, cy - 2.0f, w, 4.0f, 2.0f);

    // The bar grows from zero when zero lies strictly inside the range, otherwise from the left
    // end. This depends on the range alone and not on the property that knobs use.
    const auto spansZero = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    // Asking the slider where zero lies keeps this right for skewed ranges too. For an even range
    // of -12 to 12 with x 10 and w 200, ox is 110.
    const auto ox = spansZero ? x + (float) slider.valueToProportionOfLength (0.0) * w : x;
    g.setColour (enabled ? SkinPalette::accent : SkinPalette::textMuted);
    // The value can be on either side of the origin, so the left edge is the smaller of the two:
    // with ox 110 and tx 60 the bar starts at 60 and is 50 wide.
    g.fillRoundedRectangle (juce::jmin (ox, tx), cy - 1.5f, std::abs (tx - ox), 3.0f, 1.5f);

    // The parts are painted from the bottom up: the shadow 1.5 px lower, the body, its rim and
    // then the centre dot that shows whether the slider is enabled.
    const auto thumb = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ tx, cy });
    g.setColour (shownBlack (153));
    g.fillEllipse (thumb.translated (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (shown (hover ? 0xff4f4b45 : 0xff47443e), tx, thumb.getY(),
                                             shown (0xff1f1d1a), tx, thumb.getBottom(), false));
    g.fillEllipse (thumb);
    g.setColour (shownBlack());
    g.drawEllipse (thumb, 1.0f);
    g.setColour (enabled ? SkinPalette::accentPale : SkinPalette::textMuted);
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ tx, cy }));
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The unnamed position argument is ignored in favour of SliderMotion, and negative sizes
    // become 0. No dot colour is passed, so the knob uses the kit's own lit colour.
    drawKnob (g, juce::Rectangle<int> (x, y, juce::jmax (0, width), juce::jmax (0, height)).toFloat(),
              SliderMotion::shownProportion (slider), rotaryStartAngle, rotaryEndAngle,
              slider.isEnabled(), slider.isMouseOverOrDragging(), hasFlag (slider, bipolarProperty));
}

int LookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // The framework's slider layout shortens the track by this much at both ends, which leaves
    // room for the horizontal thumb's radius of 7 at the extremes.
    return 10;
}

//==============================================================================
void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (SkinPalette::bgControl);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 6.0f);
    g.setColour (SkinPalette::outline);
    g.drawRoundedRectangle (0.5f, 0.5f, atLeastZero ((float) width - 1.0f), atLeastZero ((float) height - 1.0f), 6.0f, 1.0f);
    g.setColour (SkinPalette::text);
    g.setFont (skinFont (0, 12.5f));
    // Up to six lines inside margins of 8 px at the sides and 4 px above and below.
    g.drawFittedText (text, 8, 4, juce::jmax (0, width - 16), juce::jmax (0, height - 8), juce::Justification::centredLeft, 6);
}

} // namespace orvelui
