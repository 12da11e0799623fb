/*
 * Shows the stored consent as two switches and writes every change back at once, then lets the
 * telemetry session follow. The switches, the links and the note all live on one card, and
 * layoutFor gives both paint and resized their rectangles. The note is the one part that changes
 * the card's height, so setting it goes through setNote, which has the parent lay the card out
 * again. Details and change notifications leave through callbacks that may be empty.
 */
#include "privacy/SettingsCard.h"

#include "privacy/PrivacyKit.h"
#include "privacy/PrivacyLinks.h"
#include "telemetry/Consent.h"
#include "telemetry/Session.h"

namespace orvel::privacy
{
namespace
{
    constexpr int margin = 36;
    constexpr int top = 30;
    constexpr int bottomMargin = 14;

    void drawSettingsRow (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle)
    {
        if (area.isEmpty())
            return;

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        const auto box = area.toFloat();
        g.setColour (colour (colours::innerBox));
        g.fillRoundedRectangle (box, 12.0f);
        g.setColour (colour (colours::divider));
        g.drawRoundedRectangle (box.reduced (0.5f), 12.0f, 1.0f);

        // The 116 taken off the width are 20 on the left, a gap of 20, the 56 wide switch and 20
        // on the right, so long text ends before the switch.
        const juce::Rectangle<int> titleArea (area.getX() + 20, area.getY() + 16, area.getWidth() - 116, 22);
        drawTextLine (g, title, privacyFont (15.0f, true), colour (colours::brightText), titleArea, juce::Justification::centredLeft);
        drawTextLine (g, subtitle, privacyFont (13.0f, false), colour (colours::mutedText),
                      titleArea.translated (0, 22 + 4).withHeight (18), juce::Justification::centredLeft);
    }

    juce::Rectangle<int> switchIn (juce::Rectangle<int> row)
    {
        // With 22 above and below, the 34 high switch sits in the middle of a 78 high row. The
        // intersection makes it empty when the row is.
        return juce::Rectangle<int> (row.getRight() - 20 - 56, row.getY() + 22, 56, 34).getIntersection (row);
    }
}

const char* const SettingsCard::sharingOffNote = "Sharing is off. Anything waiting to be sent from this computer was deleted.";
const char* const SettingsCard::nothingToDeleteNote = "Nothing has been shared from this computer, so there is nothing to delete.";

SettingsCard::SettingsCard (const PrivacyAppInfo&)
{
    setTitle ("Privacy");
    usageSwitch.setTitle ("Share anonymous usage");
    crashSwitch.setTitle ("Send crash reports");

    const auto consent = telemetry::readConsent();
    // A switch shows on only if the question was answered, whatever the stored flags say. Setting
    // the state without notification keeps the constructor from writing consent.
    usageSwitch.setToggleState (consent.asked && consent.usage, juce::dontSendNotification);
    crashSwitch.setToggleState (consent.asked && consent.crash, juce::dontSendNotification);

    usageSwitch.onClick = [this] { switchChanged(); };
    crashSwitch.onClick = [this] { switchChanged(); };
    done.onClick = [this] { requestClose(); };
    detailsLink.onClick = [this] { if (openDetails) openDetails(); };
    deleteLink.onClick = [this] { requestDataDeletion(); };

    for (auto* child : std::initializer_list<juce::Component*> { &done, &usageSwitch, &crashSwitch, &detailsLink, &deleteLink })
        addAndMakeVisible (child);
}

void SettingsCard::switchChanged()
{
    // Both switches share this handler, and both states are written together, so changing one also
    // stores the other as shown on the card.
    const auto usage = usageSwitch.getToggleState();
    const auto crash = crashSwitch.getToggleState();

    // A failed write changes nothing on the card: the switches keep the user's choice.
    telemetry::setConsent (usage, crash);
    telemetry::Session::getInstance().applyConsent();

    // With either switch on, the empty text clears an earlier note, including the one about having
    // nothing to delete.
    setNote (! usage && ! crash ? sharingOffNote : "");

    if (onChanged)
        onChanged();
}

void SettingsCard::requestDataDeletion()
{
    // The id is read afresh at each click, as the consent may have changed since the card was
    // made.
    const auto deviceId = telemetry::readConsent().deviceId;

    if (deviceId.isEmpty())
    {
        setNote (nothingToDeleteNote);
        return;
    }

    openLink (dataDeletionMail (deviceId));
}

void SettingsCard::setNote (const juce::String& text)
{
    // Set before the parent lays out, because getPreferredHeight and layoutFor both depend on
    // whether the note is empty.
    note = text;

    // The card's height depends on the note: whoever holds it lays it out again.
    if (auto* parent = getParentComponent())
        parent->resized();

    resized();
    // When one note replaces another the preferred height stays 403, so no change of size would
    // redraw the card; this repaint shows the new text.
    repaint();
}

int SettingsCard::getPreferredHeight (int)
{
    // The rows, gaps and margins in layoutFor add up to 377, and the note row adds 26. A change
    // there must be carried over here.
    return note.isNotEmpty() ? 403 : 377;
}

SettingsCard::Layout SettingsCard::layoutFor (int width, int height) const
{
    const auto cw = juce::jmax (0, width - 2 * margin);
    CardColumn column (top, height - bottomMargin);
    Layout layout;

    layout.title = column.take (margin, cw, 30);
    const auto doneWidth = juce::jmin (96, cw);
    // The button takes the right end of the title row: on a 640 wide card the content is 568 wide
    // and the button starts 472 into it.
    layout.done = layout.title.withTrimmedLeft (cw - doneWidth);

    column.gap (14);
    layout.divider = column.take (margin, cw, 1);
    column.gap (16);
    layout.heading = column.take (margin, cw, 16);
    column.gap (16);
    layout.usageRow = column.take (margin, cw, 78);
    layout.usageSwitch = switchIn (layout.usageRow);
    column.gap (16);
    layout.crashRow = column.take (margin, cw, 78);
    layout.crashSwitch = switchIn (layout.crashRow);
    column.gap (16);

    const auto links = column.take (margin, cw, 18);
    layout.detailsLink = links.withWidth (juce::jmin (cw, detailsLink.getIdealWidth()));
    // The second link follows 20 pixels after the first and is cut at the end of the row, so on a
    // narrow card it shrinks, down to nothing.
    layout.deleteLink = links.withTrimmedLeft (layout.detailsLink.getWidth() + 20)
                             .withWidth (deleteLink.getIdealWidth())
                             .getIntersection (links);
    column.gap (16);

    // Without a note its rectangle stays empty and the footer moves up into its place.
    if (note.isNotEmpty())
        layout.note = column.take (margin, cw, 26);

    layout.footer = column.take (margin, cw, 18);
    return layout;
}

void SettingsCard::paint (juce::Graphics& g)
{
    Card::paint (g);
    const auto layout = layoutFor (getWidth(), getHeight());

    // The title text gives up the button's width, so the two cannot overlap.
    drawTextLine (g, "Settings", privacyFont (22.0f, true), colour (colours::brightText),
                  layout.title.withTrimmedRight (layout.done.getWidth()), juce::Justification::centredLeft);

    g.setColour (colour (colours::divider));
    g.fillRect (layout.divider);

    drawTextLine (g, "PRIVACY", privacyFont (13.0f, true).withExtraKerningFactor (0.08f), colour (colours::mutedText),
                  layout.heading, juce::Justification::centredLeft);
    drawSettingsRow (g, layout.usageRow, "Share anonymous usage", "Which features are used, and system details.");
    drawSettingsRow (g, layout.crashRow, "Send crash reports", "Technical details when something closes unexpectedly.");
    drawTextLine (g, note, privacyFont (13.0f, false), colour (0xff7fc8b8), layout.note, juce::Justification::centredLeft);
    drawTextLine (g, "One setting for every Orvel Audio plug-in and app on this computer.", privacyFont (13.0f, false),
                  colour (colours::mutedText), layout.footer, juce::Justification::centredLeft);
}

void SettingsCard::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    done.setBounds (layout.done.withHeight (juce::jmin (30, layout.done.getHeight())));
    usageSwitch.setBounds (layout.usageSwitch);
    crashSwitch.setBounds (layout.crashSwitch);
    detailsLink.setBounds (layout.detailsLink);
    deleteLink.setBounds (layout.deleteLink);
}

} // namespace orvel::privacy
