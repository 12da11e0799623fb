#pragma once

#include "desks/OscLink.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

namespace tarvik::remote
{

/** One X32/M32 input channel: its name and the input it listens to (1..32 are
    the inputs of the four routing blocks). */
struct X32Channel
{
    juce::String name;
    int source = 0;
};

/** The picture of one X32/M32's routing: made by a read or from a saved tree,
    used by one operation, then dropped. A plain value; any thread.

    The 32 channel inputs come in four blocks of eight; each block has a source
    in REC (rec) and in PLAY (play), and the card's outputs carry a source per
    block (card). Block source values: 0..15 desk inputs (local, AES50 A and
    B), 16..19 the card's blocks, 20.. other sources. */
struct X32State
{
    std::array<int, 4> rec {};
    std::array<int, 4> play {};
    std::array<int, 4> card {};
    int routswitch = 0;                  // 0 REC, 1 PLAY
    std::array<bool, 16> links {};       // pairs 1-2, 3-4 ... 31-32 linked as stereo
    std::array<X32Channel, 32> channels; // channel 1 first
    int cardChannels = 32;               // what the card mode carries: 32, 16, 8 or 2
};

/** The text of a block source value ("Local 1-8", "Card 9-16", ...), or
    "value " + the number for one the desk does not list. */
juce::String x32BlockSourceName (int value);
/** "1-8", "9-16", "17-24", "25-32" for block 0..3, made from the index. */
juce::String x32BlockLabel (int block);
/** The address part of block 0..3: the same texts from a fixed list. */
const char* x32BlockName (int block);
/** "/config/routing/" + group + "/" + block name, group "IN", "PLAY" or "CARD". */
juce::String x32RoutingPath (const char* group, int block);
/** The desk input number at position 1..8 of a block fed from value. */
int x32InputNumber (int value, int position);
/** "Local 5", "AES50 A 12", ...; the block's source text for other values. */
juce::String x32InputName (int value, int position);
/** How many card blocks the card mode carries: cardChannels / 8 in 0..4. */
int x32CardBlocks (const X32State& state);
/** The first channel 1..32 listening to input k; 0 when none. */
int x32ChannelForInput (const X32State& state, int k);
/** That channel's name, or "In " + k when it has none or there is none. */
juce::String x32ChannelName (const X32State& state, int k);
/** True when input k (odd) feeds an odd channel c below 32 linked with c + 1,
    and c + 1 listens to k + 1. */
bool isX32StereoPair (const X32State& state, int k);
/** "/ch/" + n as two digits + suffix ("/ch/07/config/name"). */
juce::String x32ChannelPath (int n, const char* suffix);
/** "/config/chlink/" + (2i + 1) + "-" + (2i + 2) for pair 0..15. */
juce::String x32LinkPath (int pair);
/** The channels the card carries for the value of "UFmode" or "USBmode". */
int x32CardChannelsForMode (int mode);

constexpr const char* x32SwitchAddress = "/config/routing/routswitch";

/** Reads the desk at link into state (reset first), one query at a time;
    true when the whole picture was read, false with a whole sentence in error
    otherwise (state then holds what was read before). progress, when set,
    gets n / 32 after each channel. Blocks: run it on the "Desk remote" worker. */
bool readX32State (OscLink& link, X32State& state, juce::String& error,
                   const std::function<void (float)>& progress);

/** The saved tree X32Routing of the state. */
juce::ValueTree x32StateToTree (const X32State& state);
/** The state of a saved tree; missing parts take their defaults (block i on
    source i, channel n on source n, a 32-channel card). Never fails. */
X32State x32StateFromTree (const juce::ValueTree& tree);

} // namespace tarvik::remote
