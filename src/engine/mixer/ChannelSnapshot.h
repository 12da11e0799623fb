#pragma once

#include "engine/chains/PluginSlot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

/** One channel taken out of its place while channels move: its settings as
    a Channel tree (without inserts, with fxOff; an input of -1 is written as
    the channel's index at the time, so it keeps listening to the same
    device input), its pairing and output width, and its live plug-in slots
    in chain order (the plug-ins keep running state and are not reloaded).

    Move-only. Made and consumed by AudioEngine's channel edits on the
    message thread; it lives only for the length of one edit. */
struct ChannelSnapshot
{
    ChannelSnapshot() = default;
    ChannelSnapshot (ChannelSnapshot&&) = default;
    ChannelSnapshot& operator= (ChannelSnapshot&&) = default;

    juce::ValueTree tree;
    bool stereo = false;
    int outWidth = 0;
    std::vector<std::unique_ptr<PluginSlot>> slots;

    JUCE_DECLARE_NON_COPYABLE (ChannelSnapshot)
};

/** Where a channel index goes after an edit; a negative result means the
    channel is gone. */
using ChannelRemap = std::function<int (int)>;

/** After inserting count channels at position: i < position stays, the
    rest move up by count. */
ChannelRemap channelInsertRemap (int position, int count);

/** After deleting count channels at position: i < position stays, the
    deleted ones give -1, the rest move down by count. */
ChannelRemap channelDeleteRemap (int position, int count);

} // namespace tarvik
