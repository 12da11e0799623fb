#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

class AudioEngine;
class BusStripView;
class ChannelStripView;
class StripSelection;

/** The edits a selected strip passes on to the other selected strips of its
    kind (GangEdits.cpp): a fader's move by the same dB (clamped to -60..+10),
    mute, solo and arm, a bus's mute and plug-ins switch. Only when the strip
    is one of two or more selected.

    Owns nothing; calls the engine's records, the selection and, through its
    Host, the strips. Owned by the main component. Message thread only. */
class GangEdits
{
public:
    /** What the gang edits ask of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** The channel's strip; null for a hidden partner, which has none. */
        virtual ChannelStripView* findChannelStrip (int channel) = 0;
        virtual const juce::OwnedArray<BusStripView>& busStrips() = 0;
        /** The mix the faders show: -1 Main, else the bus whose sends they move. */
        virtual int mixTarget() = 0;
    };

    GangEdits (Host& host, AudioEngine& engine, const StripSelection& selection);

    /** A channel fader moved by deltaDb: the other selected channels' faders
        (or sends to the mix target) move by as much. */
    void channelFaderMoved (int channel, float deltaDb);
    /** A channel's mute, solo or arm (MixerActions flags) switched: the other
        selected channels in use follow, a hidden partner's solo excepted. */
    void channelToggled (int channel, int which, bool on);
    void busFaderMoved (int bus, float deltaDb);
    /** A bus's mute or plug-ins switch: the other selected buses follow; the
        latency compensation is updated in any case. */
    void busToggled (int bus, int which);

private:
    Host& host;
    AudioEngine& engine;
    const StripSelection& selection;

    JUCE_DECLARE_NON_COPYABLE (GangEdits)
};

} // namespace tarvik
