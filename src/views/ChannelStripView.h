#pragma once

#include "views/MixerActions.h"
#include "views/PlaceholderView.h"

namespace tarvik
{

class AudioEngine;

/** One channel's strip: name, meters, insert slots, fader and switches. It
    writes its own channel's values into the engine and calls MixerActions so
    the selection follows. Owned by the main component, which outlives it with
    the engine; message thread only. */
class ChannelStripView final : public PlaceholderView
{
public:
    /** The height of the colour bar along the strip's top. */
    static constexpr float colourBarHeight = 4.0f;

    ChannelStripView (AudioEngine& engine, int channelIndex, MixerActions& actions);

    int getChannelIndex() const noexcept { return channelIndex; }

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** Re-reads the level the fader shows (the fader or the send to the mix target). */
    void refreshMixTarget();
    /** Re-reads the input, output and stereo state. */
    void refreshRouting();
    /** Moves the meters to the channel's peaks (read and reset). */
    void pollMeters();
    float getMeterLeft() const noexcept { return meterLeft; }
    float getMeterRight() const noexcept { return meterRight; }
    /** Re-reads the insert slots. */
    void refreshInserts();

    /** How many insert rows the strip shows (one value for every strip). */
    void setInsertRows (int rows);
    int getInsertRows() const noexcept { return insertRows; }

    void paint (juce::Graphics&) override;

private:
    AudioEngine& engine;
    int channelIndex;
    MixerActions& actions;
    int insertRows = 6;
    float meterLeft = 0.0f, meterRight = 0.0f;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStripView)
};

} // namespace tarvik
