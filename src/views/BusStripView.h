#pragma once

#include "views/MixerActions.h"
#include "views/PlaceholderView.h"

namespace tarvik
{

class AudioEngine;

/** One bus's strip: name, meters, inserts, fader, mute and its routing. It
    writes its own bus's values into the engine and calls MixerActions so the
    selection follows. Owned by the main component, which outlives it with the
    engine; message thread only. */
class BusStripView final : public PlaceholderView
{
public:
    /** The height of the colour bar along the strip's top. */
    static constexpr float colourBarHeight = 4.0f;

    BusStripView (AudioEngine& engine, int busIndex, MixerActions& actions);

    int getBusIndex() const noexcept { return busIndex; }

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** Whether the faders show this bus's sends. */
    void setMixTarget (bool isTarget);
    bool isMixTarget() const noexcept { return mixTarget; }

    /** Re-reads the whole display. */
    void refreshRouting();
    /** Re-reads the fader's level. */
    void refreshFader();
    void pollMeters();
    /** The two meters' new linear peaks. */
    void setMeterLevels (float left, float right);
    float getMeterLeft() const noexcept { return meterLeft; }
    float getMeterRight() const noexcept { return meterRight; }
    void refreshInserts();

    /** How many insert rows the strip shows (one value for every strip). */
    void setInsertRows (int rows);
    int getInsertRows() const noexcept { return insertRows; }

    void paint (juce::Graphics&) override;

private:
    AudioEngine& engine;
    int busIndex;
    MixerActions& actions;
    int insertRows = 6;
    float meterLeft = 0.0f, meterRight = 0.0f;
    bool selected = false, mixTarget = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusStripView)
};

} // namespace tarvik
