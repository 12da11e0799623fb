// Layout and painting of the user key editor.
#include "show/UserKeyEditor.h"

#include "show/UserKeyChannels.h"
#include "show/UserKeyDrawing.h"
#include "show/UserKeyKinds.h"
#include "show/UserKeyList.h"
#include "show/UserKeySections.h"
#include "ui/Skins.h"
#include "ui/Typefaces.h"

namespace tarvik
{

using Kind = UserKey::Kind;
using orvelui::shown;
using orvelui::skinFont;

namespace
{
constexpr int headerHeight = 60;
constexpr int kindColumnWidth = 250;
// The rows inside the trigger section add up to 20 + 32 + 8 + 28 + 4 + 18 = 110, so only two
// pixels are spare; a taller row there needs a larger value here.
constexpr int triggerHeight = 112;
constexpr int labelColumn = 120; // headings left of the tempo field, target box and MIDI-out boxes

/** The content column's one-line field: labelColumn in, the rest of the row. */
juce::Rectangle<int> afterLabel (juce::Rectangle<int> row, int width = -1)
{
    // The row is a copy, so the caller's rectangle keeps its label part. A negative width means
    // all that is left: a 702 pixel row gives a field of 582.
    row.removeFromLeft (labelColumn);
    return width < 0 ? row : row.removeFromLeft (width);
}
} // namespace

// Empty for an index outside the palette, and also until the first resized has placed the
// swatches.
juce::Rectangle<int> UserKeyEditor::getSwatchBounds (int index) const
{
    return index >= 0 && index < (int) userKeyColours.size() ? swatches[index] : juce::Rectangle<int>();
}

// Cuts strips off a shrinking rectangle, so the order of the calls is the layout and a removed gap
// moves whatever follows it. The result depends on the key's kind, so this has to run again after
// the kind changes. It also stores the rectangles that paint and mouseDown use for parts that are
// not components. The numbers in the comments below are for the default 1000 by 780.
void UserKeyEditor::resized()
{
    using namespace keysections;
    auto& c = controls;
    const auto kind = key().kind;
    auto bounds = getLocalBounds();

    // Header.
    auto row = bounds.removeFromTop (headerHeight).reduced (18, 13);
    c.done.setBounds (row.removeFromRight (80));
    row.removeFromRight (16);
    c.title.setBounds (row.removeFromLeft (110));
    c.name.setBounds (row.removeFromLeft (260));
    row.removeFromLeft (16);

    // The cells start at x = 18 + 110 + 260 + 16 = 404 and are 26 wide, so the first swatch sits
    // at x 405 and two pixels separate neighbours.
    for (auto& swatch : swatches)
        swatch = row.removeFromLeft (26).withSizeKeepingCentre (24, 24);

    // Kind column.
    auto kindColumn = bounds.withTrimmedTop (24).removeFromLeft (juce::jmin (getWidth(), kindColumnWidth));
    c.kindViewport.setBounds (kindColumn);
    // The scroll bar's thickness is taken off even when no bar shows, so the rows fit beside it
    // without scrolling sideways. The height stays at the full 846 while the viewport is 696 high,
    // so the chooser scrolls.
    kinds->setSize (juce::jmax (0, kindColumn.getWidth() - c.kindViewport.getScrollBarThickness()), Kinds::preferredHeight());

    // Content column and its trigger section.
    auto content = juce::Rectangle<int>::leftTopRightBottom (kindColumnWidth + 24, headerHeight + 16,
                                                             getWidth() - 24, getHeight() - 16);
    auto trigger = content.removeFromBottom (triggerHeight);
    // Stored before the trimming below, because paint places the separator and the heading from
    // the section's top edge.
    triggerArea = trigger;
    trigger.removeFromTop (20);
    auto first = trigger.removeFromTop (32);
    c.fKey.setBounds (first.removeFromRight (160));
    first.removeFromRight (8);
    c.clearTrigger.setBounds (first.removeFromRight (64));
    first.removeFromRight (8);
    c.learn.setBounds (first.removeFromRight (96));
    first.removeFromRight (8);
    c.triggerStatus.setBounds (first);
    trigger.removeFromTop (8);
    auto second = trigger.removeFromTop (28);
    c.repeat.setBounds (second.removeFromLeft (230));
    second.removeFromLeft (8);
    c.velocity.setBounds (second.removeFromLeft (210));
    second.removeFromLeft (8);
    c.selfSwitching.setBounds (second);
    trigger.removeFromTop (4);
    c.selfSwitchingHelp.setBounds (trigger.removeFromTop (18).withTrimmedLeft (446));

    content.removeFromBottom (24);
    c.emptyKey.setBounds (content.removeFromBottom (32).removeFromLeft (140));
    content.removeFromBottom (12);

    // Content area, top down.
    contentArea = content;
    // These 32 pixels stay free for the kind's name, which paintHeadings draws in the top 28 of
    // contentArea.
    content.removeFromTop (32);
    c.help.setBounds (content.removeFromTop (38));
    content.removeFromTop (8);

    if (hasBehaviour (kind))
    {
        auto buttons = content.removeFromTop (30);
        const auto w = buttons.getWidth();
        c.behaviour[0].setBounds (buttons.removeFromLeft (juce::jmin (w, w / 2 - 4)));
        buttons.removeFromLeft (8);
        c.behaviour[1].setBounds (buttons);
        content.removeFromTop (14);
    }

    // Emptied first, since only the branches taken below set them again; otherwise the rectangles
    // of the previous kind would remain.
    listHeading = tempoHeading = channelHeading = targetHeading = deviceHeading = messageHeading = {};
    c.note.setBounds ({});

    // Tempo is tested apart from the chain that follows, so a tempo row can stand above a list.
    // The chain itself lays out one section at most, the first that matches. Controls of the other
    // sections keep their old bounds; nothing here hides them.
    if (hasTempo (kind))
    {
        auto tempoRow = content.removeFromTop (32);
        tempoHeading = tempoRow.withWidth (labelColumn);
        c.tempo.setBounds (afterLabel (tempoRow, 100));
        content.removeFromTop (12);
    }

    if (hasList (kind))
    {
        auto buttons = content.removeFromTop (28);
        listHeading = buttons.withWidth (260);
        c.clearList.setBounds (buttons.removeFromRight (70));
        buttons.removeFromRight (8);
        c.pickEvery.setBounds (buttons.removeFromRight (120));
        buttons.removeFromRight (8);
        c.openAll.setBounds (buttons.removeFromRight (90));
        content.removeFromTop (8);
        c.search.setBounds (content.removeFromTop (30));
        content.removeFromTop (8);
        c.note.setBounds (content.removeFromBottom (36));
        content.removeFromBottom (6);
        c.listViewport.setBounds (content);
        // Only the width changes, the height is passed back as it was. The new width has to be in
        // place before rebuildRows runs.
        list->setSize (juce::jmax (0, content.getWidth() - c.listViewport.getScrollBarThickness()), list->getHeight());
        list->rebuildRows();
    }
    else if (hasChannels (kind))
    {
        channelHeading = content.removeFromTop (22);
        c.channelViewport.setBounds (content);
        channels->setSize (juce::jmax (0, content.getWidth() - c.channelViewport.getScrollBarThickness()), channels->getHeight());
        channels->refresh();
    }
    else if (hasTarget (kind))
    {
        auto targetRow = content.removeFromTop (32);
        targetHeading = targetRow.withWidth (labelColumn);
        c.target.setBounds (afterLabel (targetRow));
    }
    else if (hasMidiOut (kind))
    {
        auto deviceRow = content.removeFromTop (32);
        deviceHeading = deviceRow.withWidth (labelColumn);
        c.device.setBounds (afterLabel (deviceRow));
        content.removeFromTop (10);
        auto messageRow = content.removeFromTop (32);
        messageHeading = messageRow.withWidth (labelColumn);
        messageRow.removeFromLeft (labelColumn);
        c.message.setBounds (messageRow.removeFromLeft (170));
        // This gap and the next two hold the small labels that paintHeadings draws, 56 wide and
        // ending 4 pixels before each field. The row needs 120 + 170 + 60 + 44 + 60 + 50 + 64 + 50
        // = 618 of its 702 pixels.
        messageRow.removeFromLeft (60);
        c.outChannel.setBounds (messageRow.removeFromLeft (44));
        messageRow.removeFromLeft (60);
        c.outNumber.setBounds (messageRow.removeFromLeft (50));
        messageRow.removeFromLeft (64);
        c.outValue.setBounds (messageRow.removeFromLeft (50));
    }
}

//==============================================================================
void UserKeyEditor::paint (juce::Graphics& g)
{
    g.fillAll (shown (keycolours::editor));

    g.setColour (shown (keycolours::faintLine));
    g.fillRect (0, headerHeight, getWidth(), 1);
    g.fillRect (juce::jmin (getWidth(), kindColumnWidth) - 1, headerHeight + 1, 1, juce::jmax (0, getHeight() - headerHeight - 1));
    // Lies in the 24 pixel gap above the trigger section: y 640, halfway between the end of the
    // "Empty this key" button at 628 and the section's top at 652.
    g.fillRect (triggerArea.getX(), triggerArea.getY() - 12, triggerArea.getWidth(), 1);

    paintSwatches (g);
    paintHeadings (g);
}

void UserKeyEditor::paintSwatches (juce::Graphics& g) const
{
    const auto colour = key().colour;

    for (int i = 0; i < (int) userKeyColours.size(); ++i)
    {
        const auto area = swatches[i].toFloat();

        if (i == 0)
        {
            g.setColour (shown (keycolours::tickOutline));
            g.drawRoundedRectangle (area.reduced (2.0f), 4.0f, 1.0f);
            const auto cross = area.reduced (4.0f);
            g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 1.0f);
        }
        else
        {
            // The key's own colours, as the bar shows them in any skin.
            g.setColour (juce::Colour (userKeyColours[(size_t) i]));
            g.fillRoundedRectangle (area.reduced (2.0f), 4.0f);
        }

        // The first swatch matches any colour with alpha 0, whatever its other bits, so 0x00ffffff
        // counts as none. The rest need an exact ARGB match; a visible colour outside the palette
        // marks no swatch.
        const auto matches = i == 0 ? juce::Colour (colour).getAlpha() == 0 : colour == userKeyColours[(size_t) i];

        if (matches)
        {
            g.setColour (shown (keycolours::text));
            // The 1.5 pixel stroke is centred 0.75 inside the edge, so it covers the outer 1.5
            // pixels and stays clear of the fill, which starts at 2.
            g.drawRoundedRectangle (area.reduced (0.75f), 5.0f, 1.5f);
        }
    }
}

// Section headings follow the visibility of their controls, not the kind, so that visibility and
// the rectangles from resized have to be brought up to date together. The counts are read from the
// key at each paint.
void UserKeyEditor::paintHeadings (juce::Graphics& g) const
{
    using namespace keysections;
    const auto& c = controls;
    const auto& k = key();
    const auto font = skinFont (2, 9.5f);
    const auto heading = [&] (const juce::String& text, juce::Rectangle<int> area) {
        g.setColour (shown (keycolours::dim));
        orvelui::drawTrackedText (g, text, area.toFloat(), font, 0.1f, juce::Justification::centredLeft);
    };

    heading ("WHAT IT DOES", { 18, 66, 220, 16 });

    g.setColour (shown (keycolours::text));
    g.setFont (skinFont (2, 19.0f));
    g.drawText (userKeyKindLabel (k.kind), contentArea.withHeight (28), juce::Justification::centredLeft, true);

    const auto dot = juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    if (c.listViewport.isVisible())
        heading (k.kind == Kind::tap || k.kind == Kind::setTempo
                     ? "DELAYS IT SETS" + dot + juce::String ((int) k.tempoTargets.size()) + " CHOSEN"
                     : "WHICH PLUG-INS" + dot + juce::String (k.plugins.size()) + " CHOSEN",
                 listHeading);

    if (c.tempo.isVisible())
        heading ("TEMPO (BPM)", tempoHeading);

    if (c.channelViewport.isVisible())
        heading (k.kind == Kind::solo ? juce::String ("WHICH CHANNEL")
                                      : "WHICH CHANNELS" + dot + juce::String (k.channels.size()) + " CHOSEN",
                 channelHeading);

    if (c.target.isVisible())
    {
        const char* text = k.kind == Kind::openPlugin    ? "PLUG-IN"
                           : k.kind == Kind::sceneRecall ? "SCENE"
                           : k.kind == Kind::openWindow  ? "WINDOW"
                           : k.kind == Kind::select      ? "WHICH WAY"
                                                         : "WHICH";
        heading (text, targetHeading);
    }

    if (c.device.isVisible())
    {
        heading ("DEVICE", deviceHeading);
        heading ("MESSAGE", messageHeading);

        g.setColour (shown (keycolours::dim));
        g.setFont (skinFont (0, 11.0f));
        const auto label = [&] (const juce::String& text, const juce::Component& field) {
            if (text.isNotEmpty())
                g.drawText (text, field.getBounds().withX (field.getX() - 60).withWidth (56),
                            juce::Justification::centredRight, true);
        };
        label ("channel", c.outChannel);
        // Type 0 is a note and 1 a controller; any other value is labelled as a program change,
        // which has no second number, so its value label is empty and skipped.
        label (k.outType == 0 ? "note" : k.outType == 1 ? "CC no." : "program", c.outNumber);
        label (k.outType == 0 ? "velocity" : k.outType == 1 ? "value" : "", c.outValue);
    }

    heading ("PRESS IT WITH", triggerArea.withSize (200, 16).translated (0, -2));

    // A frame one pixel outside the list and the channel list.
    g.setColour (shown (keycolours::faintLine));

    // Child components paint after their parent, so a frame drawn within the viewports' bounds
    // could be covered by them.
    for (const auto* viewport : { &c.listViewport, &c.channelViewport })
        if (viewport->isVisible() && ! viewport->getBounds().isEmpty())
            g.drawRect (viewport->getBounds().expanded (1), 1);
}

//==============================================================================
void UserKeyEditor::mouseDown (const juce::MouseEvent& event)
{
    // Swatches are painted, not components, so the press is matched against the stored rectangles.
    // A press in the gaps between them changes nothing, while one on the current colour still runs
    // edited(). The record is written first, so whatever edited() triggers finds the new colour.
    for (int i = 0; i < (int) userKeyColours.size(); ++i)
    {
        if (swatches[i].contains (event.getPosition()))
        {
            key().colour = userKeyColours[(size_t) i];
            edited();
            return;
        }
    }
}

} // namespace tarvik
