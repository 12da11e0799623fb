#pragma once

#include "ui/FrameClock.h"
#include "ui/LevelMotion.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** A segmented peak meter: the bar rises at once and falls with a 0.1 s
    time constant, the peak line holds 1.2 s and then falls. Opaque and deaf
    to clicks (its own and its children's), so clicks reach the strip below.
    Repaints only when the drawn bar length or peak position changes, and
    asks for frames only while something falls. Owned by its strip or panel;
    message thread only. */
class MeterBar : public juce::Component
{
public:
    /** The colour behind the meter (a component colour, so a skin switch
        remaps it like any other); strips set it by selection. */
    enum ColourIds
    {
        backgroundColourId = 0x7a0b1001
    };

    MeterBar();
    ~MeterBar() override;

    /** A linear peak amplitude as the engine collects it (0 = silence):
        shown as 20 log10 of it, not below -100 dB. */
    void setLevel (float peak);

    /** One frame step of dt seconds; returns whether anything still falls. */
    bool advance (double dt);

    /** Pixels of bar for a level: 0 at or below -60 dB, else the meter law
        times the height, rounded. */
    int lengthFor (float dB) const;

    /** Sets the colour behind the meter; repaints only when it changed. */
    void setBackground (juce::Colour colour);

    /** The bar length and peak line position last computed (-1 before the
        first level; a peak of -1 draws no line). */
    int getDrawnLength() const noexcept { return drawnLength; }
    int getDrawnPeak() const noexcept { return drawnPeak; }

    const orvelui::LevelMotion& getMotion() const noexcept { return motion; }
    bool isAnimating() const noexcept { return clock.isAttached(); }

    /** How many repaints the meter has asked for (tests and benchmarks). */
    int getRepaintRequests() const noexcept { return repaintRequests; }

    void paint (juce::Graphics&) override;
    void colourChanged() override;
    void resized() override;

private:
    void updateDrawn();

    orvelui::LevelMotion motion;
    orvelui::FrameClock clock;
    int drawnLength = -1;
    int drawnPeak = -1;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBar)
};

} // namespace tarvik
