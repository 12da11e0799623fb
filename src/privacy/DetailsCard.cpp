/*
 * Builds, measures and draws the consent card that lists what is and is not collected. The
 * constructor fills the two lists and wires the three links. getPreferredHeight adds up the
 * wrapped texts for a width, and layoutFor divides the size really given into rectangles. Both
 * resized and paint take their rectangles from layoutFor, so the link components land where the
 * painted boxes leave room for them.
 */
#include "privacy/DetailsCard.h"

#include "privacy/PrivacyKit.h"
#include "privacy/PrivacyLinks.h"

namespace orvel::privacy
{
namespace
{
    // Other sums here carry these margins as plain numbers: width - 80 is 2 x margin, x 60 is
    // margin + 20, height - 68 is bottomMargin + 14 + a 20-pixel row, and the 220 in
    // getPreferredHeight holds both vertical margins. Change them together.
    constexpr int margin = 40;
    constexpr int top = 34;
    constexpr int bottomMargin = 34;
    constexpr float itemFactor = 1.45f;
    constexpr float footerFactor = 1.55f;

    // Shared by measuring and drawing, so that words wrap at the same places in both.
    juce::Font textFont() { return privacyFont (14.0f, false); }

    // The text width in one list box, as layoutFor and drawListBox arrive at it: 96 is both
    // margins and the 16 between the boxes, 40 the padding inside one. At 760: 664 / 2 = 332, less
    // 40 = 292.
    int itemWidthFor (int width) { return (width - 96) / 2 - 40; }
}

DetailsCard::DetailsCard (const PrivacyAppInfo& appInfo)
    : backLink ("Back", 14.0f),
      mailLink (juce::String ("Email ") + supportMailAddress, 14.0f),
      pageLink ("Full details: " + privacyPageWithoutScheme(), 14.0f)
{
    collected.add ("Which Orvel Audio plug-ins and apps you open, and for how long");
    collected.add (appInfo.featuresText);
    collected.add ("Your macOS or Windows version");
    collected.add ("Sample rate, buffer size, processor type");
    collected.add ("Crashes and errors, with the product version");
    collected.add ("Your country (from the computer's settings), for pricing and language");

    neverCollected.add ("Your audio, recordings or anything you hear");
    neverCollected.add ("Song, session, track or file names");
    neverCollected.add ("Your name, email or IP address in the reports");
    neverCollected.add ("Other programs or plug-ins on your computer");
    neverCollected.add ("Keystrokes, screenshots or your location");

    setTitle ("Exactly what we collect");

    backLink.onClick = [this]
    {
        // Looked up at the click, so back may be set after construction.
        if (back)
            back();
        else
            requestClose();
    };
    // Both links are built at the click and handed to openLink, so whichever opener is in place at
    // that moment receives them.
    mailLink.onClick = [] { openLink (supportMail()); };
    pageLink.onClick = [] { openLink (juce::URL (privacyPageAddress)); };

    addAndMakeVisible (backLink);
    addAndMakeVisible (mailLink);
    addAndMakeVisible (pageLink);
}

juce::String DetailsCard::introText()
{
    return "Only if you said yes. Each computer gets a random ID that is not linked to your name or email address.";
}

juce::String DetailsCard::footerText()
{
    return juce::String ("Reports are kept for up to 24 months, are used only by Orvel Audio to improve its products "
                         "and plan what to build, and are never sold. Turn sharing off any time and it stops at once. "
                         "To have this computer's data deleted, email ")
         + supportMailAddress + ".";
}

// The 52 is 14 above the text and 38 below it: 4 to the link row, the row's 20, and 14 to the
// box's edge.
int DetailsCard::getFooterHeight (int width) const
{
    return wrappedTextHeight (footerText(), textFont(), (float) (width - 120), footerFactor) + 52;
}

// The 34 is 18 above the title and the title's 16. The sum ends level with the last item drawn:
// drawListBox starts its items at 43, which already holds one of the 9-pixel gaps.
int DetailsCard::listHeight (const juce::StringArray& items, int width) const
{
    auto height = 34;

    for (const auto& item : items)
        height += wrappedTextHeight (item, textFont(), (float) itemWidthFor (width), itemFactor) + 9;

    return height;
}

// Mirrors layoutFor from top to bottom. The fixed parts there come to 204: 34 top, 30 title, three
// gaps of 18, 52 of footer and 34 bottom. The 220 leaves 16 more, which becomes the room under the
// longer list. The lists stand side by side, so the taller one counts.
int DetailsCard::getPreferredHeight (int width)
{
    return wrappedTextHeight (introText(), textFont(), (float) (width - 80), itemFactor)
         + wrappedTextHeight (footerText(), textFont(), (float) (width - 120), footerFactor)
         + juce::jmax (listHeight (collected, width), listHeight (neverCollected, width))
         + 220;
}

DetailsCard::Layout DetailsCard::layoutFor (int width, int height) const
{
    const auto cw = juce::jmax (0, width - 2 * margin);
    CardColumn column (top, height - bottomMargin);
    Layout layout;

    const auto titleRow = column.take (margin, cw, 30);
    layout.title = titleRow;
    const auto backWidth = juce::jmin (cw, backLink.getIdealWidth());
    layout.backLink = titleRow.withTrimmedLeft (cw - backWidth);

    column.gap (18);
    layout.intro = column.take (margin, cw, wrappedTextHeight (introText(), textFont(), (float) cw, itemFactor));
    column.gap (18);

    // The footer sits on the bottom margin; the two lists take what is left above it.
    const auto footerHeight = juce::jmin (getFooterHeight (width), juce::jmax (0, column.remaining()));
    const auto footerTop = height - bottomMargin - footerHeight;
    // A short card costs the lists their height first; the footer keeps its own until the space
    // under the intro is smaller than that.
    const auto listsHeight = juce::jmax (0, footerTop - 18 - column.getY());
    const auto lists = column.take (margin, cw, listsHeight);
    const auto leftWidth = (cw - 16) / 2;
    layout.collectedBox = lists.withWidth (leftWidth);
    layout.neverCollectedBox = lists.withTrimmedLeft (leftWidth + 16);

    layout.footerBox = { margin, footerTop, cw, footerHeight };
    layout.footerText = juce::Rectangle<int> (60, footerTop + 14, juce::jmax (0, cw - 40), juce::jmax (0, footerHeight - 52));

    // The row ends 14 above the footer box's bottom, so a box cut to 14 or less leaves both links
    // empty.
    const auto linksRow = juce::Rectangle<int> (60, height - 68, juce::jmax (0, cw - 40), 20).getIntersection (layout.footerBox);
    layout.mailLink = linksRow.withWidth (juce::jmin (linksRow.getWidth(), mailLink.getIdealWidth()));
    // withWidth ignores how much of the row is left, so the intersection afterwards cuts a long
    // address at the row's end, and empties the link when the mail link has used the row up.
    layout.pageLink = linksRow.withTrimmedLeft (layout.mailLink.getWidth() + 14)
                              .withWidth (pageLink.getIdealWidth())
                              .getIntersection (linksRow);
    return layout;
}

void DetailsCard::drawListBox (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                               juce::uint32 titleColour, juce::uint32 outlineColour, const juce::StringArray& items) const
{
    if (area.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Items are laid down without checking the height; this clip hides what runs past a shortened
    // box.
    g.reduceClipRegion (area);

    const auto box = area.toFloat();
    g.setColour (colour (colours::innerBox));
    g.fillRoundedRectangle (box, 12.0f);
    g.setColour (colour (outlineColour));
    g.drawRoundedRectangle (box.reduced (0.5f), 12.0f, 1.0f);

    drawTextLine (g, title, privacyFont (13.0f, true).withExtraKerningFactor (0.08f), colour (titleColour),
                  { area.getX() + 20, area.getY() + 18, area.getWidth() - 40, 16 }, juce::Justification::centredLeft);

    auto y = area.getY() + 18 + 16 + 9;
    const auto itemWidth = area.getWidth() - 40;

    for (const auto& item : items)
    {
        const auto h = wrappedTextHeight (item, textFont(), (float) itemWidth, itemFactor);
        drawWrappedText (g, item, textFont(), colour (colours::brightText),
                         juce::Rectangle<int> (area.getX() + 20, y, itemWidth, h).toFloat(), itemFactor);
        y += h + 9;
    }
}

void DetailsCard::paint (juce::Graphics& g)
{
    Card::paint (g);
    const auto layout = layoutFor (getWidth(), getHeight());

    drawTextLine (g, "Exactly what we collect", privacyFont (24.0f, true), colour (colours::brightText),
                  layout.title.withTrimmedRight (layout.backLink.getWidth()), juce::Justification::centredLeft);

    // Measured with 1.45, drawn with 1.5.
    drawWrappedText (g, introText(), textFont(), colour (colours::mutedText), layout.intro.toFloat(), 1.5f);

    drawListBox (g, layout.collectedBox, "WE COLLECT", 0xff7fc8b8, 0xff23302c, collected);
    drawListBox (g, layout.neverCollectedBox, "WE NEVER COLLECT", 0xffe39a7a, 0xff3a2a24, neverCollected);

    if (! layout.footerBox.isEmpty())
    {
        const auto box = layout.footerBox.toFloat();
        g.setColour (colour (colours::innerBox));
        g.fillRoundedRectangle (box, 12.0f);
        g.setColour (colour (colours::divider));
        g.drawRoundedRectangle (box.reduced (0.5f), 12.0f, 1.0f);
        drawWrappedText (g, footerText(), textFont(), colour (colours::bodyText), layout.footerText.toFloat(), footerFactor);
    }
}

void DetailsCard::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    backLink.setBounds (layout.backLink);
    mailLink.setBounds (layout.mailLink);
    pageLink.setBounds (layout.pageLink);
}

} // namespace orvel::privacy
