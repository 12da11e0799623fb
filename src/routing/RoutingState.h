#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tarvik
{

namespace routing
{
constexpr int numChannels = 128;
constexpr int numBuses = 8;
constexpr int maxDeviceChannels = 128; // inputs or outputs of an interface
constexpr float silentSendDb = -60.0f;
} // namespace routing

/** The routing fields of one channel, as the engine's channel record holds
    them. Device indexes are 0-based. */
struct RoutingChannelState
{
    juce::String name;
    bool stereo = false;      // the left side of a pair
    bool hidden = false;      // the right side of the pair started by the channel before
    int input = -1;           // -1: the input with the channel's own index
    bool noInput = false;
    bool toMain = true;
    int directOut = -1;       // -1: off
    bool directOutPre = false;
    int outWidth = 0;         // 0 follows the channel, 1 mono, 2 stereo
    bool armed = false;
    int deskChannel = 0;      // the desk's channel number, 0 = none
    std::array<float, routing::numBuses> sendsDb {};

    RoutingChannelState() { sendsDb.fill (routing::silentSendDb); }

    /** The direct out is two-sided: outWidth 2, or 0 on a stereo channel. */
    bool outputStereo() const noexcept { return outWidth == 2 || (outWidth == 0 && stereo); }
};

/** The routing fields of Main L/R or one bus. */
struct RoutingBusState
{
    juce::String name;
    bool inUse = false;
    bool stereo = true;
    bool preFader = true;
    int outLeft = -1;  // device output, -1 = none
    int outRight = -1;
    int input = -2;    // -2 its sends, -1 nothing, n device input n (and n + 1 when stereo)
};

/** A snapshot of the whole routing of a session: the 128 channels, Main L/R
    and the 8 buses, with the counts the engine keeps. The routing
    operations work on it; the engine side (EngineRouting.h) reads it from
    the engine and writes it back. A plain value, message thread. */
struct RoutingState
{
    RoutingState();

    int channelCount = 0;  // requested, 0 = as many as the interface has inputs
    int channelsInUse = 0; // channels 0 .. channelsInUse - 1
    int numInputs = 0;     // the device's active inputs, 0..128
    int numOutputs = 2;    // the device's active outputs, 0..128

    std::array<RoutingChannelState, routing::numChannels> channels;
    RoutingBusState main;  // always in use and stereo
    std::array<RoutingBusState, routing::numBuses> buses;

    bool isChannelInUse (int channel) const noexcept { return channel >= 0 && channel < channelsInUse; }
    bool isBusInUse (int bus) const noexcept { return bus >= 0 && bus < routing::numBuses && buses[(size_t) bus].inUse; }

    /** The channel's first input: its input, or its own index when that is negative. */
    int channelInputIndex (int channel) const noexcept;

    // The engine's layout rules, on the snapshot alone: the engine repeats
    // them with their side effects (chain modes, key sources, latency) when
    // the snapshot is written back.

    /** channelCount = n clamped to 0..128; channels in use = the count, or
        numInputs when it is 0. */
    void setChannelCount (int n) noexcept;

    /** Pairs the channel with the next one (which becomes hidden) or splits
        the pair; a direct out that became two-sided is aligned as by
        setOutputWidth. Refuses, with the engine's sentence in error, the last
        channel, a hidden one and a stereo neighbour; false outside 0..127. */
    bool setChannelStereo (int channel, bool stereo, juce::String& error);

    /** outWidth = width clamped to 0..2; a direct out that became two-sided
        moves to its even output, or off when the pair passes numOutputs. */
    void setOutputWidth (int channel, int width) noexcept;

    /** A two-sided direct out on its even output, or off past numOutputs. */
    void alignDirectOut (RoutingChannelState& channel) const noexcept;

    /** The name of a bus in messages: its name, or "Bus " + (index + 1) when empty. */
    juce::String busDisplayName (int bus) const;
};

/** One sentence for the banner's headline, one whole sentence per thing that
    was switched off, moved or could not be done, and the counts. */
struct RoutingResult
{
    juce::String summary;
    juce::StringArray notes;
    int channelsRouted = 0;
    int channelsReturned = 0;
};

/** The routing as the mode line names it. */
enum class RoutingMode
{
    oneToOne = 0, // "1 to 1 · desk mixes"
    mixed = 1,    // "Mixed in Orvel Rack"
    custom = 2    // "Custom"
};

/** One flag per device output, true when taken. Pairs are even-aligned. */
class OutputMap
{
public:
    explicit OutputMap (int numOutputs);

    /** Marks an output; ignored outside the map. */
    void mark (int output) noexcept;

    /** True when the output is inside the map and free. */
    bool isFree (int output) const noexcept;

    /** Takes the lowest free output, or returns -1. */
    int takeFirstFree() noexcept;

    /** Takes the lowest even j with j and j + 1 inside and free, or returns -1. */
    int takeFirstFreePair() noexcept;

    int size() const noexcept { return (int) taken.size(); }

private:
    std::vector<bool> taken;
};

/** "Output N" or, for a pair, "Outputs N-M" (1-based numbers of a 0-based index). */
juce::String outputName (int output, bool stereo);

/** True when first (and first + 1 when twoSided) lie inside 0..count - 1;
    safe against any int a damaged file or a peer may carry. */
bool fitsInside (int first, bool twoSided, int count) noexcept;

/** The mode line's reading of the routing: every active channel off Main with
    a pre-fader direct out on its own number (or none) is one to one; every
    active channel to Main without a direct out, with Main hearing its
    channels, is mixed; anything else, also no active channel, is custom. */
RoutingMode getRoutingMode (const RoutingState& state);

/** True when the channel is off Main and returns pre-fader, and no post-fader
    bus in use hears it, so its fader and pan have no effect. */
bool isDeskMixedChannel (const RoutingState& state, int channel);

} // namespace tarvik
