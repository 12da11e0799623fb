// The welcome page's drawing, back to front: backdrop, header, the animated
// greeting, the two cards and the recent sessions.
#include "setup/WelcomeView.h"

#include "ui/ReduceMotion.h"
#include "ui/SkinPalette.h"
#include "ui/Typefaces.h"
#include "views/LevelLaws.h"

#include <cmath>

namespace tarvik
{
namespace
{
using orvelui::SkinPalette;
using orvelui::skinFont;

const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

/** Draws text from x on the line's vertical centre and returns the x after it. */
float drawRun (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, float x,
               juce::Rectangle<float> line)
{
    const auto width = font.getStringWidthFloat (text);
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (x, line.getY(), width + 1.0f, line.getHeight()),
                juce::Justification::centredLeft, false);
    return x + width;
}

juce::Colour tileKeyColour (int index)
{
    switch (index)
    {
        case 0: return SkinPalette::accent.withMultipliedAlpha (0.8f);
        case 1: return SkinPalette::good.withMultipliedAlpha (0.8f);
        case 2: return SkinPalette::warn.withMultipliedAlpha (0.8f);
        default: return juce::Colour (0xff8a9bd6).withMultipliedAlpha (0.8f);
    }
}
} // namespace

void WelcomeView::paint (juce::Graphics& g)
{
    const auto reduced = motionReduced();
    backdrop.paint (g, getWidth(), getHeight(), reduced ? 4.0 : backgroundClock);
    paintHeader (g);
    paintIntro (g);

    const auto p = entranceProgress (secondsSinceShown(), 0.3, reduced);

    if (p <= 0.0f)
        return;

    g.saveState();

    if (p < 1.0f)
    {
        g.addTransform (juce::AffineTransform::translation (0.0f, (1.0f - p) * 16.0f));
        g.beginTransparencyLayer (p);
    }

    paintAudioCard (g);
    paintSessionCard (g);

    if (layout.recentShown)
        paintRecentRow (g);

    if (p < 1.0f)
        g.endTransparencyLayer();

    g.restoreState();
}

void WelcomeView::paintHeader (juce::Graphics& g)
{
    // The logo mark: five strokes of a level meter.
    const juce::Rectangle<float> box (32.0f, 25.0f, 24.0f, 24.0f);
    const float halfHeights[] = { 2.0f, 6.0f, 9.0f, 5.0f, 2.0f };
    const auto unit = box.getWidth() / 24.0f;
    g.setColour (SkinPalette::accent);

    for (int i = 0; i < 5; ++i)
    {
        const auto x = box.getX() + (float) (4 * (i + 1)) * unit;
        const auto h = halfHeights[i] * unit;
        juce::Path stroke;
        stroke.startNewSubPath (x, box.getCentreY() - h);
        stroke.lineTo (x, box.getCentreY() + h);
        g.strokePath (stroke, juce::PathStrokeType (2.2f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto nameFont = skinFont (2, 15.5f);
    const juce::String product ("Orvel Rack");
    const auto nameWidth = nameFont.getStringWidthFloat (product);
    g.setColour (SkinPalette::text);
    g.setFont (nameFont);
    g.drawText (product, juce::Rectangle<float> (64.0f, box.getY(), nameWidth + 2.0f, box.getHeight()),
                juce::Justification::centredLeft, false);

    if (versionText.isNotEmpty())
    {
        const auto badgeFont = skinFont (0, 11.0f);
        const auto badge = juce::Rectangle<float> (64.0f + nameWidth + 10.0f, box.getCentreY() - 9.5f,
                                                   badgeFont.getStringWidthFloat (versionText) + 16.0f, 19.0f);
        g.setColour (SkinPalette::text.withMultipliedAlpha (0.14f));
        g.drawRoundedRectangle (badge.reduced (0.5f), 9.0f, 1.0f);
        g.setColour (SkinPalette::textDim);
        g.setFont (badgeFont);
        g.drawText (versionText, badge, juce::Justification::centred, false);
    }

    const auto learn = layout.learn.toFloat();
    const auto hovered = hoverKey == "learn";

    if (hovered)
    {
        g.setColour (SkinPalette::text.withMultipliedAlpha (0.08f));
        g.fillRoundedRectangle (learn, 8.0f);
    }

    g.setColour (hovered ? SkinPalette::accent.withMultipliedAlpha (0.5f) : SkinPalette::bgRaised);
    g.drawRoundedRectangle (learn.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (SkinPalette::textDim);
    g.setFont (skinFont (0, 13.0f));
    g.drawText ("Learn", learn, juce::Justification::centred, false);
}

void WelcomeView::paintIntro (juce::Graphics& g)
{
    const auto reduced = motionReduced();
    const auto since = secondsSinceShown();
    const auto W = (float) getWidth();
    const auto top = (float) layout.top;

    if (const auto p = entranceProgress (since, 0.0, reduced); p > 0.0f)
    {
        g.setColour (SkinPalette::accent.withMultipliedAlpha (p));
        orvelui::drawTrackedText (g, dateLineText (juce::Time (clock.wallMs())),
                                  { 0.0f, top + (1.0f - p) * 14.0f, W, 16.0f }, skinFont (2, 11.5f), 0.14f,
                                  juce::Justification::centred);
    }

    if (const auto p = entranceProgress (since, 0.1, reduced); p > 0.0f)
    {
        const auto font = skinFont (2, 40.0f);
        const auto word = greetingWord (lastSession.available);
        const auto comma = userName.isNotEmpty() ? juce::String (", ") : juce::String();
        const auto total = font.getStringWidthFloat (word) + font.getStringWidthFloat (comma)
                           + font.getStringWidthFloat (userName);
        const juce::Rectangle<float> line (0.0f, top + 28.0f + (1.0f - p) * 14.0f, W, 50.0f);
        auto x = (W - total) * 0.5f;
        x = drawRun (g, word, font, SkinPalette::text.withMultipliedAlpha (p), x, line);
        x = drawRun (g, comma, font, SkinPalette::text.withMultipliedAlpha (p), x, line);

        if (userName.isNotEmpty())
        {
            for (auto offset : { 1.8f, 1.2f, 0.6f })
                drawRun (g, userName, font, SkinPalette::accent.withMultipliedAlpha (0.06f * p), x + offset, line);

            drawRun (g, userName, font, SkinPalette::accentLight.withMultipliedAlpha (p), x, line);
        }
    }

    if (const auto p = entranceProgress (since, 0.2, reduced); p > 0.0f)
    {
        g.setColour (SkinPalette::textDim.withMultipliedAlpha (p));
        g.setFont (skinFont (0, 15.0f));
        g.drawText ("Set up your sound card, then pick the session for today.",
                    juce::Rectangle<float> (0.0f, top + 82.0f + (1.0f - p) * 14.0f, W, 22.0f), juce::Justification::centred,
                    false);
    }
}

void WelcomeView::paintCard (juce::Graphics& g, juce::Rectangle<float> card, juce::Colour outline,
                             juce::Rectangle<float> header, const juce::String& number, bool active, const juce::String& title)
{
    g.setColour (SkinPalette::bgWindow);
    g.fillRoundedRectangle (card, 14.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (card.reduced (0.5f), 14.0f, 1.0f);

    paintStepBadge (g, header, number, active);
    g.setColour (SkinPalette::text);
    g.setFont (skinFont (2, 16.0f));
    g.drawText (title, header.withTrimmedLeft (36.0f), juce::Justification::centredLeft, true);
}

void WelcomeView::paintStepBadge (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& number, bool active)
{
    const auto disc = juce::Rectangle<float> (row.getX(), row.getCentreY() - 13.0f, 26.0f, 26.0f);
    g.setColour (active ? SkinPalette::accent : SkinPalette::bgControl);
    g.fillEllipse (disc);

    if (! active)
    {
        g.setColour (SkinPalette::accent);
        g.drawEllipse (disc.reduced (0.5f), 1.0f);
    }

    g.setColour (active ? SkinPalette::onAccent : SkinPalette::accent);
    g.setFont (skinFont (2, 12.5f));
    g.drawText (number, disc, juce::Justification::centred, false);
}

void WelcomeView::paintAudioCard (juce::Graphics& g)
{
    const auto header = layout.audioHeader.toFloat();
    paintCard (g, layout.audioCard.toFloat(),
               needsAttention() ? SkinPalette::warn.withMultipliedAlpha (0.8f) : SkinPalette::accentDeep.withMultipliedAlpha (0.45f),
               header, "1", true, "Audio setup");

    const auto word = getStatusWord();
    const auto wordColour = isReady() ? SkinPalette::good : SkinPalette::warn;
    const auto wordFont = skinFont (1, 12.5f);
    const auto wordWidth = wordFont.getStringWidthFloat (word);
    const auto wordX = header.getRight() - wordWidth;
    g.setColour (wordColour);
    g.setFont (wordFont);
    g.drawText (word, juce::Rectangle<float> (wordX - 1.0f, header.getY(), wordWidth + 1.0f, header.getHeight()),
                juce::Justification::centredRight, false);

    const auto pulse = motionReduced() ? 0.0 : std::fmod ((nowMs() - createdMs) / 1000.0, 2.0) * 0.5;
    const auto u = (float) juce::jmax (0.0, pulse);
    const juce::Point<float> dotCentre (wordX - 10.0f, header.getCentreY());
    const auto halo = 8.0f + 10.0f * u;
    g.setColour (wordColour.withMultipliedAlpha ((1.0f - u) * 0.35f));
    g.fillEllipse (juce::Rectangle<float> (halo, halo).withCentre (dotCentre));
    g.setColour (wordColour);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (dotCentre));

    g.setColour (SkinPalette::textMuted);
    g.setFont (skinFont (1, 11.0f));
    const char* labels[] = { "Audio device", "Sample rate", "Buffer" };

    for (size_t i = 0; i < layout.pickerLabels.size(); ++i)
        g.drawText (labels[i], layout.pickerLabels[i], juce::Justification::centredLeft, true);

    g.setColour (SkinPalette::textDim);
    g.setFont (skinFont (2, 12.0f));
    g.drawText ("How are you using Orvel Rack?", layout.modeLabel, juce::Justification::centredLeft, true);

    paintMeters (g, layout.meterStrip.toFloat());
    paintLatency (g, layout.latencyLine.toFloat());
}

void WelcomeView::paintMeters (juce::Graphics& g, juce::Rectangle<float> strip)
{
    auto column = strip.removeFromLeft (juce::jmin (strip.getWidth(), 128.0f));
    g.setColour (SkinPalette::textDim);
    g.setFont (skinFont (0, 12.0f));
    g.drawText ("Channels with sound", column.removeFromTop (18.0f), juce::Justification::centredLeft, true);
    g.setColour (SkinPalette::text);
    g.setFont (skinFont (2, 14.5f));
    g.drawText (juce::String (countChannelsWithSound()) + " of " + juce::String ((int) levels.size()), column,
                juce::Justification::centredLeft, true);

    const auto bars = meterBarLayout (strip.getWidth(), (int) levels.size(), maxMeterBars);
    const auto now = nowMs();

    for (int i = 0; i < bars.count; ++i)
    {
        const auto bar = juce::Rectangle<float> (strip.getX() + (float) i * (bars.width + 3.0f), strip.getY(), bars.width,
                                                 strip.getHeight());
        g.setColour (SkinPalette::bgControl);
        g.fillRoundedRectangle (bar, 2.0f);

        const auto level = levels[(size_t) i];
        const auto dB = level > 0.00001f ? 20.0f * std::log10 (level) : -100.0f;
        const auto position = juce::jlimit (0.0f, 1.0f, meterPosition (dB));

        if (position > 0.0f)
        {
            const auto height = juce::jmin (bar.getHeight(), juce::jmax (bar.getHeight() * position, 2.0f));
            g.setColour (position > 0.94f ? SkinPalette::danger : position > 0.8f ? SkinPalette::warn : SkinPalette::good);
            g.fillRoundedRectangle (bar.withTop (bar.getBottom() - height), 2.0f);
        }
        else if (lastSoundMs[(size_t) i] > 0.0 && now - lastSoundMs[(size_t) i] < soundHoldMs)
        {
            g.setColour (SkinPalette::good.withMultipliedAlpha (0.4f));
            g.fillRect (bar.withTop (bar.getBottom() - 2.0f));
        }
    }
}

void WelcomeView::paintLatency (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;

    g.saveState();
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    if (! isReady())
    {
        g.setColour (SkinPalette::warn);
        g.setFont (skinFont (1, 12.5f));
        g.drawText (getLatencyLine(), area, juce::Justification::centredLeft, true);
        g.restoreState();
        return;
    }

    const auto quiet = skinFont (0, 12.5f);
    const auto strong = skinFont (2, 14.0f);
    const auto verdict = latencyVerdict (audio.latencyMs);
    const juce::String label ("Latency "), number (juce::String (audio.latencyMs, 1) + " ms"), tail (dot + verdict.text);
    const auto oneLine = quiet.getStringWidthFloat (label) + strong.getStringWidthFloat (number)
                         + quiet.getStringWidthFloat (tail);

    if (oneLine <= area.getWidth())
    {
        auto x = drawRun (g, label, quiet, SkinPalette::textDim, area.getX(), area);
        x = drawRun (g, number, strong, verdict.colour, x, area);
        drawRun (g, tail, quiet, SkinPalette::textDim, x, area);
    }
    else
    {
        // Too narrow for one line: the number above, the verdict below it.
        auto top = area.withHeight (area.getHeight() * 0.5f);
        const auto x = drawRun (g, label, quiet, SkinPalette::textDim, area.getX(), top);
        drawRun (g, number, strong, verdict.colour, x, top);
        drawRun (g, verdict.text, quiet, SkinPalette::textDim, area.getX(), top.translated (0.0f, top.getHeight()));
    }

    g.restoreState();
}

void WelcomeView::paintSessionCard (juce::Graphics& g)
{
    paintCard (g, layout.sessionCard.toFloat(), SkinPalette::bgRaised, layout.sessionHeader.toFloat(), "2", false,
               "Choose a session");

    const auto box = layout.continueBox.toFloat();
    g.setColour (SkinPalette::bgPanel);
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (SkinPalette::accentDeep.withMultipliedAlpha (0.4f));
    g.drawRoundedRectangle (box.reduced (0.5f), 10.0f, 1.0f);

    auto inner = box.reduced (14.0f, 10.0f);
    const auto available = lastSession.available;
    g.setColour (SkinPalette::textMuted);
    orvelui::drawTrackedText (g, available ? "WHERE YOU STOPPED" : "NOTHING LOADED YET", inner.removeFromTop (12.0f),
                              skinFont (2, 10.0f), 0.14f, juce::Justification::centredLeft);

    g.setColour (SkinPalette::text);
    g.setFont (skinFont (2, 16.0f));
    g.drawText (available && lastSession.title.isNotEmpty() ? lastSession.title : juce::String ("An empty mixer"),
                inner.removeFromTop (22.0f), juce::Justification::centredLeft, true);

    juce::String description ("Start a new session or open one");

    if (available)
    {
        description = describeLastSession (lastSession);

        if (lastSession.modifiedMs != 0)
            description << dot << formatSessionDate (lastSession.modifiedMs, clock.wallMs());
    }

    g.setColour (SkinPalette::textDim);
    g.setFont (skinFont (0, 12.0f));
    g.drawText (description, inner, juce::Justification::centredLeft, true);
}

void WelcomeView::paintRecentRow (juce::Graphics& g)
{
    g.setColour (SkinPalette::textMuted);
    orvelui::drawTrackedText (g, "RECENT SESSIONS", layout.recentCaption.toFloat(), skinFont (2, 10.5f), 0.14f,
                              juce::Justification::centredLeft);

    for (int i = 0; i < (int) recentFiles.size() && i < maxRecent; ++i)
    {
        const auto tile = layout.tiles[(size_t) i].toFloat().translated (0.0f, -lifts[(size_t) i]);
        g.setColour (SkinPalette::bgPanel);
        g.fillRoundedRectangle (tile, 12.0f);
        g.setColour (hoverKey == "tile" + juce::String (i) ? SkinPalette::accent.withMultipliedAlpha (0.8f)
                                                           : SkinPalette::bgRaised);
        g.drawRoundedRectangle (tile.reduced (0.5f), 12.0f, 1.0f);

        const auto& file = recentFiles[(size_t) i].file;
        auto inner = tile.reduced (16.0f, 0.0f).withTrimmedTop (12.0f);
        const auto band = inner.removeFromTop (24.0f);
        const auto barWidth = (band.getWidth() - 45.0f) / 16.0f;
        const auto phase = tilePhase (file.getFileName());
        g.setColour (tileKeyColour (i));

        for (int b = 0; b < 16 && barWidth > 0.0f; ++b)
        {
            const auto height = (std::abs (std::sin (0.7f * (float) b + phase)) * 0.6f + 0.3f) * 24.0f;
            g.fillRoundedRectangle (band.getX() + (float) b * (barWidth + 3.0f), band.getBottom() - height, barWidth, height,
                                    1.5f);
        }

        inner.removeFromTop (8.0f);
        g.setColour (SkinPalette::text);
        g.setFont (skinFont (2, 14.0f));
        g.drawText (file.getFileNameWithoutExtension(), inner.removeFromTop (20.0f), juce::Justification::centredLeft, true);
        g.setColour (SkinPalette::textDim);
        g.setFont (skinFont (0, 12.0f));
        g.drawText (getTileDetail (i), inner.removeFromTop (18.0f), juce::Justification::centredLeft, true);
    }
}

} // namespace tarvik
