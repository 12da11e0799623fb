/*
 * Turns each peak into dB, lets motion decide what is shown, and reduces that to whole pixels that
 * paint reads back. Levels arrive through setLevel and falls through the clock's calls to advance;
 * both end in updateDrawn, which decides whether a repaint is due.
 */
#include "views/MeterBar.h"

#include "ui/Skins.h"
#include "ui/Theme.h"
#include "views/LevelLaws.h"

#include <cmath>

namespace tarvik
{
namespace
{
    constexpr float meterFloorDb = -60.0f;
}

MeterBar::MeterBar() : clock (*this, [this] (double dt) { return advance (dt); })
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setColour (backgroundColourId, Theme::panelHigh);
}

MeterBar::~MeterBar() = default;

void MeterBar::setLevel (float peak)
{
    // The logarithm needs a peak above 0, so zero and NaN go straight to silence; 0.5 gives about
    // -6 dB.
    const auto dB = peak > 0.0f ? juce::jmax (orvelui::LevelMotion::silenceDb, 20.0f * std::log10 (peak))
                                : orvelui::LevelMotion::silenceDb;
    motion.setLevel (dB, orvelui::frameTicks().now());

    // Tested after motion has taken the level: a bar or peak line still above it has to fall,
    // which needs frames.
    if (dB < motion.getShown() || dB < motion.getPeak())
        clock.start();

    updateDrawn();
}

bool MeterBar::advance (double dt)
{
    const auto moving = motion.advance (dt, orvelui::frameTicks().now());
    updateDrawn();
    return moving;
}

int MeterBar::lengthFor (float dB) const
{
    if (dB <= meterFloorDb)
        return 0;

    return juce::roundToInt (meterPosition (dB) * (float) getHeight());
}

void MeterBar::setBackground (juce::Colour colour)
{
    if (findColour (backgroundColourId) != colour)
        setColour (backgroundColourId, colour);
}

void MeterBar::colourChanged()
{
    // setColour only calls this hook, so the repaint must be requested here.
    ++repaintRequests;
    repaint();
}

void MeterBar::resized()
{
    updateDrawn(); // lengths are pixels of the height
}

void MeterBar::updateDrawn()
{
    const auto length = lengthFor (motion.getShown());
    const auto peak = motion.getPeak() > meterFloorDb ? lengthFor (motion.getPeak()) : -1;

    if (length == drawnLength && peak == drawnPeak)
        return;

    drawnLength = length;
    drawnPeak = peak;
    ++repaintRequests;
    repaint();
}

void MeterBar::paint (juce::Graphics& g)
{
    using orvelui::shown;
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (findColour (backgroundColourId));
    g.setColour (shown (0xff0a0a09));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 1.5f);

    if (drawnLength > 0)
    {
        const auto length = (float) drawnLength;
        // The gradient spans the full height, not the bar, so a colour keeps its place whatever
        // the level.
        juce::ColourGradient gradient (shown (0xff2fae7f), 0.0f, h, orvelui::SkinPalette::danger, 0.0f, 0.0f, false);
        gradient.addColour (0.62, orvelui::SkinPalette::good);
        gradient.addColour (0.84, shown (0xffe7c04e));
        g.setGradientFill (gradient);
        g.fillRect (0.0f, h - length, w, length);

        g.setColour (shown (0xe60a0a09));

        for (auto y = h - 3.0f; y > h - length; y -= 3.0f)
            g.fillRect (0.0f, y, w, 1.0f);
    }

    if (drawnPeak >= 1)
    {
        const auto p = (float) drawnPeak;
        // At a height of 92 the line turns to the danger colour from 91 px.
        g.setColour (p >= 0.985f * h ? orvelui::SkinPalette::danger : shown (0xffe7c04e));
        g.fillRect (0.0f, h - p, w, 1.5f);
    }
}

} // namespace tarvik
