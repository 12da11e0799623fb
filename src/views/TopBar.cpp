/*
 * Lays out and paints the bar, and keeps a copy of the state it shows. The setters compare new
 * state with the stored one and ask for a repaint only on a change, all through askRepaint, which
 * also counts the requests. resized computes the brand, scene and group areas and places the
 * buttons; paint reads these areas. The clickable areas of three boxes are instead stored by
 * paintGroup while it draws, and mouseUp tests against them, so the group must have been painted
 * once before a click can find a box.
 */
#include "views/TopBar.h"

#include "ui/KitDrawing.h"
#include "ui/SkinPalette.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

#include <cmath>

namespace tarvik
{
namespace
{
const char* const menuTooltip = "Session, settings, routing, skins and help";
const char* const learnTooltip = "Short lessons on Orvel Rack, and what's new in this version";
const char* const recordTooltip = "Record the service: the main mix and the armed channels (R on a strip), each as its "
                                  "own file. Crash-safe; scene changes are marked.";
const char* const recordingTooltip = "Recording: click to save, save as, or stop.";
const char* const finishingTooltip = "Making the stereo files of the last recording...";

constexpr int buttonGap = 6;
constexpr int groupGap = 12;
// The shares add up to 1, so the boxes fill the inner width of the group. There must be numBoxes
// of them, in the order of the cases in getBox.
constexpr float boxFractions[] = { 0.22f, 0.21f, 0.15f, 0.09f, 0.13f, 0.20f };
constexpr int numBoxes = 6;
constexpr int safeModeBox = 5;

juce::Font buttonFont() { return orvelui::skinFont (1, 13.0f); }

bool sameStatus (const TopBar::Status& a, const TopBar::Status& b)
{
    // Load and latency get a tolerance because they are shown rounded, to a whole percent and to
    // one decimal; texts, flags and the count must match exactly.
    return a.sessionName == b.sessionName && a.elapsed == b.elapsed && a.deviceName == b.deviceName
        && a.routingText == b.routingText && a.safeMode == b.safeMode && a.autoBypassed == b.autoBypassed
        && a.deskMixes == b.deskMixes && std::abs (a.cpuLoad - b.cpuLoad) <= 0.004
        && std::abs (a.latencyMs - b.latencyMs) <= 0.01;
}

bool onlyBoxesDiffer (const TopBar::Status& a, const TopBar::Status& b)
{
    // Also true when nothing differs, so setStatus needs sameStatus as well. If just the elapsed
    // time has moved on, this is true and the group alone is repainted.
    return a.sessionName == b.sessionName && a.safeMode == b.safeMode && a.autoBypassed == b.autoBypassed
        && a.deviceName == b.deviceName;
}
} // namespace

TopBar::TopBar()
{
    // The gradient fills the whole bar: nothing behind it needs painting.
    // (A cached picture costs as much to copy at this size as the gradient
    // to draw, so the bar is not buffered.)
    setOpaque (true);

    menuButton.setTooltip (menuTooltip);
    // The callback is looked up at the click, so it may be installed or replaced after
    // construction.
    menuButton.onClick = [this] {
        if (onMenu != nullptr)
            onMenu();
    };

    learnButton.setTooltip (learnTooltip);
    learnButton.onClick = [this] {
        if (onLearn != nullptr)
            onLearn();
    };

    recordButton.setTooltip (recordTooltip);
    recordButton.getProperties().set ("helpTitle", "Record");
    recordButton.onClick = [this] {
        if (onRecord != nullptr)
            onRecord();
    };

    for (auto* button : { &menuButton, &learnButton, &recordButton })
        addAndMakeVisible (button);

    // The idle look, whatever the text already says.
    recordButton.setButtonText ({});
    // setRecordState returns early when flags and text already match, and the button is built with
    // the text "REC". The emptied text makes this first call go through and set the colours and
    // the tooltip.
    setRecordState (false, {}, false);
}

//==============================================================================
void TopBar::askRepaint (juce::Rectangle<int> area)
{
    ++repaintRequests;
    lastRepaintArea = area;
    repaint (area);
}

void TopBar::setStatus (const Status& newStatus)
{
    // Both comparisons need the old record, so they come before the assignment.
    const auto changed = ! sameStatus (status, newStatus);
    const auto groupOnly = onlyBoxesDiffer (status, newStatus);
    status = newStatus;

    if (changed)
        askRepaint (groupOnly ? groupArea : getLocalBounds());
}

void TopBar::setRecordState (bool isRecording, const juce::String& label, bool isFinishing)
{
    const auto text = isRecording ? label : juce::String ("REC");

    // Comparing the text lets a new time through while recording and drops repeated calls with the
    // same one.
    if (isRecording == recording && isFinishing == finishing && text == recordButton.getButtonText())
        return;

    recording = isRecording;
    finishing = isFinishing;
    recordButton.setButtonText (text);
    recordButton.setColour (juce::TextButton::buttonColourId, recording ? Theme::danger : Theme::controlHigh);
    recordButton.setColour (juce::TextButton::textColourOffId, recording ? juce::Colour (0xffffffff) : Theme::danger);
    // Recording takes precedence: if both flags are set, the button looks and reads as recording.
    recordButton.setTooltip (recording ? recordingTooltip : finishing ? finishingTooltip : recordTooltip);
    // The bar itself paints the dot over the button, so repainting the button alone would not be
    // enough.
    askRepaint (getLocalBounds());
}

void TopBar::setLearnDot (bool shouldShow)
{
    if (learnDot != shouldShow)
    {
        learnDot = shouldShow;
        askRepaint (getLocalBounds());
    }
}

TopBar::Box TopBar::getBox (int index) const
{
    const auto warnOrGreen = status.safeMode || status.autoBypassed > 0 ? Theme::warn : Theme::greenLight;

    switch (index)
    {
        case 0: return { "SESSION", status.sessionName, Theme::text };
        case 1: return { "ROUTING", status.routingText, status.deskMixes ? Theme::greenLight : Theme::text };
        case 2: return { "ELAPSED", status.elapsed, Theme::text };
        // The colour is chosen from the unrounded load: 0.804 shows as 80% but already warns.
        // Latency works the same way: 9.96 shows as 10.0 ms without a warning.
        case 3: return { "CPU", juce::String (juce::roundToInt (status.cpuLoad * 100.0)) + "%",
                         status.cpuLoad > 0.8 ? Theme::warn : Theme::text };
        case 4: return { "LATENCY", juce::String (status.latencyMs, 1) + " ms",
                         status.latencyMs >= 10.0 ? Theme::warn : Theme::text };
        // Safe mode hides the count of bypassed items; the count shows only once safe mode is off.
        case 5: return { "SAFE MODE",
                         status.safeMode ? juce::String ("Recovering")
                         : status.autoBypassed >= 1 ? juce::String (status.autoBypassed) + " bypassed"
                                                    : juce::String ("Armed"),
                         warnOrGreen };
        default: return {};
    }
}

juce::Colour TopBar::getRecordDotColour() const
{
    // White, since the button's own fill is the danger colour while recording.
    if (recording)
        return juce::Colour (0xffffffff);

    return finishing ? Theme::danger.withAlpha ((juce::uint8) 115) : Theme::danger;
}

//==============================================================================
std::array<int, 3> TopBar::fitButtonWidths (std::array<int, 3> textWidths, int avail)
{
    std::array<int, 3> widths {};

    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = juce::jlimit (minButtonWidth, maxButtonWidth, textWidths[i] + 24);

    const auto limit = juce::jmax (150, avail / 5);
    const auto total = [&widths] { return widths[0] + widths[1] + widths[2] + 2 * buttonGap; };

    // Takes one pixel at a time from the widest, the first of equals. Texts of 70, 40 and 40 with
    // avail = 1000 start as 92, 64 and 64; the limit is 200, gaps included, so they end as 62, 63
    // and 63.
    while (total() > limit)
    {
        size_t widest = 0;

        for (size_t i = 1; i < widths.size(); ++i)
            if (widths[i] > widths[widest])
                widest = i;

        // With all three at the minimum the sum is 180, which may still exceed the limit of 150.
        // Without this exit the loop would shrink them further.
        if (widths[widest] <= minButtonWidth)
            break;

        --widths[widest];
    }

    return widths;
}

void TopBar::resized()
{
    // Set before anything else, as the margin and the brand width depend on it and paintBrand
    // reads it later.
    compact = getWidth() < compactBelow;
    const auto margin = compact ? 14 : 24;
    const auto avail = juce::jmax (0, getWidth() - 2 * margin);
    const auto buttonHeight = juce::jmax (0, getHeight() - 28);

    const auto font = buttonFont();
    // REC is measured with a full recording time, so the button keeps its width when recording
    // starts. The order must match the indices used below: REC, Learn, Menu.
    const auto widths = fitButtonWidths ({ orvelui::textWidth ("  00:00:00", font),
                                           orvelui::textWidth (learnButton.getButtonText(), font),
                                           orvelui::textWidth (menuButton.getButtonText(), font) },
                                         avail);

    juce::Rectangle<int> rest (margin, 14, avail, buttonHeight);
    // Takes each button and its gap from the right end of rest. Both are limited to what is left,
    // so in a very narrow bar the later buttons shrink to nothing instead of overlapping.
    const auto place = [&rest] (juce::Component& button, int width, int gapAfter) {
        button.setBounds (rest.removeFromRight (juce::jmin (width, rest.getWidth())));
        rest.removeFromRight (juce::jmin (gapAfter, rest.getWidth()));
    };

    // Placed from right to left: Menu ends up outermost and REC next to the status group.
    place (menuButton, widths[2], buttonGap);
    place (learnButton, widths[1], buttonGap);
    place (recordButton, widths[0], groupGap);

    brandArea = { margin, 0, compact ? 44 : 252, juce::jmax (0, getHeight()) };

    const auto s = rest.getWidth() - brandArea.getWidth();
    // The group leaves 348 for the scene bar where it can, within 300 to 700 of its own: s = 900
    // gives 552, s = 500 gives 300. The outer limits keep it inside the free room, so s = 200
    // gives 200.
    const auto groupWidth = juce::jmin (juce::jlimit (300, 700, s - 348), juce::jmax (0, s), rest.getWidth());
    groupArea = { rest.getRight() - groupWidth, 14, groupWidth, buttonHeight };

    // The 26 is 8 before the scene bar and 18 after it; a group that leaves 348 gives a scene bar
    // of 322.
    sceneArea = { brandArea.getRight() + 8, 0, juce::jmax (0, groupArea.getX() - brandArea.getRight() - 26), getHeight() };
}

//==============================================================================
void TopBar::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient::vertical (orvelui::shown (0xff1b1a17), 0.0f, orvelui::shown (0xff141311), h));
    g.fillAll();

    g.setColour (orvelui::shown (0xff000000));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    g.setColour (orvelui::SkinPalette::hairline);
    g.fillRect (0, getHeight() - 2, getWidth(), 1);

    paintBrand (g);

    if (groupArea.getWidth() > 119)
        paintGroup (g);
}

void TopBar::paintBrand (juce::Graphics& g)
{
    const auto h = getHeight();
    orvelui::drawLogoMark (g, juce::Rectangle<int> (brandArea.getX() + 4, (h - 32) / 2 + 4, 24, 24).toFloat());

    if (compact)
        return;

    // Centres a box of 220 in the room right of the mark. With a brand area of 252 that room is
    // 208, so the offset is (208 - 220) / 2 = -6 and the title starts 38 from the area's left
    // edge.
    const auto titleX = brandArea.getX() + 44 + (juce::jmin (brandArea.getWidth() - 44, 220) - 220) / 2;
    // 34 is the height of both lines, 18 + 16, centred as one block.
    const auto titleY = (h - 34) / 2;

    g.setColour (Theme::text);
    orvelui::drawTrackedText (g, "ORVEL RACK", juce::Rectangle<int> (titleX, titleY, 220, 18).toFloat(),
                              orvelui::skinFont (2, 14.0f), 0.18f, juce::Justification::centredLeft);

    g.setColour (Theme::textMuted);
    g.setFont (orvelui::skinFont (0, 11.0f));
    // The middle dot is given as UTF-8 bytes, and a juce::String made from a plain char pointer
    // expects ASCII, hence the explicit CharPointer_UTF8.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("by Orvel Audio  \xc2\xb7  v0.28.0 beta")),
                juce::Rectangle<int> (titleX, titleY + 18, 220, 16), juce::Justification::centredLeft, true);
}

void TopBar::paintGroup (juce::Graphics& g)
{
    const auto group = groupArea.toFloat();
    g.setColour (orvelui::shown (0xff0b0b0a));
    g.fillRoundedRectangle (group, 9.0f);
    g.setColour (orvelui::shown (0xff000000).withAlpha ((juce::uint8) 153));
    g.drawRoundedRectangle (group.reduced (0.5f), 9.0f, 1.0f);
    g.setColour (orvelui::SkinPalette::hairline);
    g.fillRect (juce::Rectangle<float> (group.getX() + 9.0f, group.getBottom() + 0.5f, juce::jmax (0.0f, group.getWidth() - 18.0f), 1.0f));

    const auto innerWidth = (float) juce::jmax (0, groupArea.getWidth() - 32);
    const auto top = (float) (groupArea.getY() + 7);
    const auto innerHeight = (float) juce::jmax (0, groupArea.getHeight() - 14);
    // The caption takes the top 45 percent and the value starts at half height, which leaves a
    // small gap between them.
    const auto labelHeight = innerHeight * 0.45f;
    const auto mid = top + innerHeight / 2.0f;
    const auto valueHeight = top + innerHeight - mid;
    const auto end = (float) groupArea.getX() + 16.0f + innerWidth;
    auto x = (float) groupArea.getX() + 16.0f;

    for (int i = 0; i < numBoxes; ++i)
    {
        // Limited to the room left, so rounding in the float sums cannot push the last box past
        // the end.
        auto boxWidth = juce::jmin (boxFractions[i] * innerWidth, end - x);
        // Kept before x moves past the divider and the lamp, so these insets do not add up from
        // box to box.
        const auto next = x + boxWidth;

        if (i > 0)
        {
            g.setColour (orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 20));
            g.fillRect (juce::Rectangle<float> (x - 1.0f, mid - 14.0f, 1.0f, 28.0f));
            // Limited to the box width, so the width left for the text cannot become negative.
            const auto step = juce::jmin (14.0f, boxWidth);
            x += step;
            boxWidth -= step;
        }

        // Taken after the divider's inset but before the lamp's, so a click on the lamp counts as
        // a click on the safe mode box.
        const auto area = juce::Rectangle<float> (x, top, boxWidth, innerHeight).toNearestInt();

        if (i == 1)
            routingArea = area;
        else if (i == 2)
            elapsedArea = area;
        else if (i == safeModeBox)
            safeModeArea = area;

        const auto box = getBox (i);

        if (i == safeModeBox)
        {
            g.setColour (box.colour.withAlpha ((juce::uint8) 89));
            // Halo and lamp share the centre (x + 4, mid): 14 wide around 8.
            g.fillEllipse (x - 3.0f, mid - 7.0f, 14.0f, 14.0f);
            g.setColour (status.safeMode || status.autoBypassed > 0 ? Theme::warn : Theme::ok);
            g.fillEllipse (x, mid - 4.0f, 8.0f, 8.0f);
            const auto step = juce::jmin (16.0f, boxWidth);
            x += step;
            boxWidth -= step;
        }

        g.setColour (Theme::textMuted);
        orvelui::drawTrackedText (g, box.caption, { x, top, boxWidth, labelHeight }, orvelui::skinFont (1, 10.0f), 0.14f,
                                  juce::Justification::bottomLeft);

        // Elapsed time, CPU and latency use the font style of the captions; the other values use
        // style 2.
        const auto light = i == 2 || i == 3 || i == 4;
        g.setColour (box.colour);
        g.setFont (orvelui::skinFont (light ? 1 : 2, 13.0f));
        // One line, squeezed to no less than 80 percent of its width before it is cut short.
        g.drawFittedText (box.value, juce::Rectangle<float> (x, mid, boxWidth, valueHeight).toNearestInt(),
                          juce::Justification::topLeft, 1, 0.8f);

        x = next;
    }
}

// Runs after the buttons have been painted; drawn in paint, both dots would lie beneath them.
void TopBar::paintOverChildren (juce::Graphics& g)
{
    const auto rec = recordButton.getBounds();
    // The button centres its text, so half of the leftover width lies before it: a button of 80
    // with a text of 30 starts the text at 25 and puts the dot's centre at 16. For a long text the
    // centre stays at least 8 from the left edge.
    const auto textStart = rec.getX() + (rec.getWidth() - orvelui::textWidth (recordButton.getButtonText(), buttonFont())) / 2;
    const auto centreX = juce::jmax (rec.getX() + 8, textStart - 9);
    g.setColour (getRecordDotColour());
    g.fillEllipse ((float) centreX - 4.0f, (float) rec.getCentreY() - 4.0f, 8.0f, 8.0f);

    if (learnDot && learnButton.isVisible())
    {
        // Sits on the top right corner, one pixel above the button and one short of its right
        // edge.
        const auto dot = juce::Rectangle<float> ((float) (learnButton.getRight() - 9), (float) (learnButton.getY() - 1), 8.0f, 8.0f);
        g.setColour (orvelui::SkinPalette::accent);
        g.fillEllipse (dot);
        g.setColour (orvelui::shown (0xff141311));
        g.drawEllipse (dot, 1.5f);
    }
}

void TopBar::mouseUp (const juce::MouseEvent& e)
{
    const auto point = e.getEventRelativeTo (this).getPosition();

    // Until paintGroup has stored them the areas are empty and contain no point, so a click does
    // nothing.
    if (safeModeArea.contains (point))
    {
        if (onSafeModeClick != nullptr)
            onSafeModeClick();
    }
    else if (elapsedArea.contains (point))
    {
        if (onElapsedClick != nullptr)
            onElapsedClick();
    }
    else if (routingArea.contains (point))
    {
        if (onRoutingClick != nullptr)
            onRoutingClick();
    }
}

} // namespace tarvik
