// Inserting, deleting and duplicating channels. Message thread only. Every
// channel after the edit point is taken out as a snapshot (its settings and
// its live plug-in slots) and put back at its new index, so plug-ins keep
// running with their state; then one remap rewrites every stored channel
// index. The audio thread keeps running throughout: it sees each field
// change atomically and each chain change under the chain's lock.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"
#include "engine/chains/KeySources.h"
#include "engine/scenes/SceneIds.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"
#include "routing/RoutingState.h"

namespace tarvik
{

namespace
{
constexpr const char* oneChannelMessage = "A session needs at least one channel.";

juce::String noRoomMessage()
{
    return "Orvel Rack has room for " + juce::String (engine::numChannels) + " channels.";
}

/** Rewrites the channel codes among a slot's key sources, keeping their mode
    bits; a code of a channel that is gone (or moved past the last channel)
    is dropped, and so is a code that names no source. Codes of buses, Main
    and device inputs stay as they are. */
void remapChainKeySources (const ChannelRemap& remap, PluginChain& chain)
{
    for (int i = 0; auto* slot = chain.getSlot (i); ++i)
    {
        std::vector<int> kept;

        for (auto code : slot->keys)
        {
            if (! keycode::namesSource (code))
                continue;

            const auto source = keycode::source (code);

            if (source < 1 || source > engine::numChannels)
            {
                kept.push_back (code);
                continue;
            }

            if (const auto to = remap (source - 1); to >= 0 && to < engine::numChannels)
                kept.push_back (keycode::mode (code) * keycode::modeUnit + keycode::ofChannel (to));
        }

        slot->keys = std::move (kept);
    }
}

/** The stored scenes with their Ch entries renumbered: an entry of a
    channel that is gone is removed. Entries with an index that names no
    channel are left as they are (a recall skips them). */
void remapSceneMixes (const ChannelRemap& remap, juce::ValueTree& section)
{
    for (auto scene : section)
    {
        auto mix = scene.getChildWithName (sceneids::Mix);

        for (int i = mix.getNumChildren(); --i >= 0;)
        {
            auto element = mix.getChild (i);
            const auto c = (int) element.getProperty (sceneids::index, -1);

            if (! element.hasType (sceneids::Ch) || ! isChannelTarget (c))
                continue;

            if (const auto to = remap (c); to < 0)
                mix.removeChild (i, nullptr);
            else
                element.setProperty (sceneids::index, to, nullptr);
        }
    }
}
} // namespace

ChannelRemap channelInsertRemap (int position, int count)
{
    return [position, count] (int i) { return i < position ? i : i + count; };
}

ChannelRemap channelDeleteRemap (int position, int count)
{
    return [position, count] (int i) { return i < position ? i : (i < position + count ? -1 : i - count); };
}

//==============================================================================
int Mixer::insertChannels (int position, bool stereo, juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto k = stereo ? 2 : 1;
    const auto inUse = channelsInUse.load();

    if (inUse + k > engine::numChannels)
    {
        error = noRoomMessage();
        return -1;
    }

    position = juce::jlimit (0, inUse, position);

    // A new channel never splits a pair.
    while (position > 0 && position < inUse && channels.getUnchecked (position)->hidden.load())
        ++position;

    const auto oneToOne = engine.getRoutingMode() == RoutingMode::oneToOne;

    // A running fade holds pointers into the channel records: it must land
    // on the channels it was started for, before they move.
    engine.sceneManager->endFade();

    std::vector<ChannelSnapshot> moved;

    for (int c = position; c < inUse; ++c)
        moved.push_back (takeChannelSnapshot (c));

    setChannelCount (inUse + k);

    for (int c = position; c < inUse + k; ++c)
        resetChannel (c);

    for (size_t i = 0; i < moved.size(); ++i)
        restoreChannelSnapshot (position + k + (int) i, moved[i]);

    remapChannelIndexes (channelInsertRemap (position, k));

    if (stereo)
    {
        juce::String ignored; // the new pair's right side was just reset: pairing cannot be refused
        setChannelStereo (position, true, ignored);
    }

    setUpNewChannel (position, stereo, oneToOne);
    channelLayoutChanged();
    return position;
}

bool Mixer::deleteChannels (juce::Array<int>& indices, juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Every entry is read against the layout as it is now, before anything
    // moves: two entries naming one pair remove it once, and a refusal
    // leaves the session as it was.
    const auto inUse = channelsInUse.load();
    juce::SortedSet<int> firsts;

    for (auto index : indices)
    {
        if (index < 0 || index >= inUse)
            continue;

        if (index > 0 && channels.getUnchecked (index)->hidden.load())
            --index;

        firsts.add (index);
    }

    indices.clearQuick();
    int removed = 0;

    for (auto index : firsts)
        removed += juce::jmin (channels.getUnchecked (index)->stereo.load() ? 2 : 1, inUse - index);

    if (inUse - removed <= 0)
    {
        error = oneChannelMessage;
        return false;
    }

    if (firsts.isEmpty())
        return true;

    engine.sceneManager->endFade();

    for (int n = firsts.size(); --n >= 0;)
        removeChannelAt (firsts.getUnchecked (n));

    channelLayoutChanged();
    return true;
}

void Mixer::removeChannelAt (int index)
{
    const auto inUse = channelsInUse.load();
    const auto sides = channels.getUnchecked (index)->stereo.load() ? 2 : 1;
    // A pair whose right side lies past the channels in use frees one channel in use.
    const auto k = juce::jmin (sides, inUse - index);

    std::vector<ChannelSnapshot> moved;

    for (int c = index + k; c < inUse; ++c)
        moved.push_back (takeChannelSnapshot (c));

    auto& chain = channels.getUnchecked (index)->chain;

    engine.chains().chainGoing (chain);

    while (chain.removeSlot (0) != nullptr) {} // each slot (and its sandbox child) goes as it leaves

    for (int c = index; c < juce::jmax (inUse, index + sides); ++c)
        resetChannel (c);

    for (size_t i = 0; i < moved.size(); ++i)
        restoreChannelSnapshot (index + (int) i, moved[i]);

    setChannelCount (inUse - k);
    remapChannelIndexes (channelDeleteRemap (index, k));
}

int Mixer::duplicateChannel (int channel, juce::String& error, bool holdBack)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (channel < 0 || channel >= channelsInUse.load())
        return -1;

    // The copy takes the values the fade ends on, not a moment of it.
    engine.sceneManager->endFade();

    const auto stereo = channels.getUnchecked (channel)->stereo.load();
    const auto created = insertChannels (channel + (stereo ? 2 : 1), stereo, error);

    if (created < 0)
        return -1;

    // The source sits before the new channel and did not move; its tree is
    // taken now so that its plug-ins' key sources already follow the insert.
    auto tree = EngineChannel::toTree (engine, channel, true);

    if (channels.getUnchecked (channel)->input.load() == -1)
        tree.setProperty (sessionids::input, channel, nullptr);

    auto& copy = *channels.getUnchecked (created);
    const auto freeOut = copy.directOut.load();
    EngineChannel::readFrom (engine, created, tree);

    // Two channels never share a direct out because of a copy: the copy keeps
    // the output the set-up found for it, when the source has one at all.
    if (copy.directOut.load() >= 0)
        copy.directOut.store (freeOut);

    copy.name = tree[sessionids::name].toString() + " 2";

    // The width decides the chain's mode, which the plug-ins are made for.
    const auto width = juce::jlimit (0, 2, (int) tree.getProperty (sessionids::outWidth, 0));
    setOutputWidth (created, width);

    if (const auto out = copy.directOut.load(); out >= 0)
    {
        copy.directOut.store (-1); // not counted as an owner of what it is tested for
        const auto outStereo = width == 2 || (width == 0 && stereo);
        copy.directOut.store (directOutFitsNewChannel (out, outStereo) ? out : -1);
    }

    juce::StringArray problems;
    restoreInserts (engine, copy.chain, tree, copy.name, holdBack, true, problems);
    error = problems.joinIntoString ("\n");

    channelLayoutChanged();
    return created;
}

//==============================================================================
ChannelSnapshot Mixer::takeChannelSnapshot (int channel)
{
    auto& record = *channels.getUnchecked (channel);
    ChannelSnapshot snapshot;
    snapshot.tree = EngineChannel::toTree (engine, channel, false);
    // Plug-ins off is the chain's and is written with the inserts, which
    // the snapshot does not take from the tree.
    snapshot.tree.setProperty (sessionids::fxOff, record.chain.fxOff.load(), nullptr);

    if (record.input.load() == -1)
        snapshot.tree.setProperty (sessionids::input, channel, nullptr);

    snapshot.stereo = record.stereo.load();
    snapshot.outWidth = record.outWidth.load();

    while (auto slot = record.chain.removeSlot (0))
        snapshot.slots.push_back (std::move (slot));

    return snapshot;
}

void Mixer::restoreChannelSnapshot (int channel, ChannelSnapshot& snapshot)
{
    EngineChannel::readFrom (engine, channel, snapshot.tree);

    auto& record = *channels.getUnchecked (channel);
    record.chain.fxOff.store ((bool) snapshot.tree.getProperty (sessionids::fxOff, false));

    if (snapshot.stereo)
        pairForMove (channel);

    setOutputWidth (channel, snapshot.outWidth);

    for (auto& slot : snapshot.slots)
        record.chain.insertSlot (std::move (slot), -1); // a full chain deletes what it does not take

    snapshot.slots.clear();
}

void Mixer::pairForMove (int channel)
{
    // setChannelStereo without forgetting key sources of the hidden side:
    // the indexes are not remapped yet, so that code names another channel.
    // The chain is empty here; its slots come back prepared in the pair's mode.
    if (channel >= engine::numChannels - 1)
        return;

    auto& record = *channels.getUnchecked (channel);
    auto& next = *channels.getUnchecked (channel + 1);
    next.solo.store (false);
    next.hidden.store (true);
    record.chain.setChannelMode (2);
    record.stereo.store (true);
    alignDirectOut (record);
}

void Mixer::remapChannelIndexes (const ChannelRemap& remap)
{
    for (auto* channel : channels)
        remapChainKeySources (remap, channel->chain);

    for (auto* bus : buses)
        remapChainKeySources (remap, bus->chain);

    engine.userKeys.remapChannels (remap);
    remapChainKeySources (remap, main.chain);

    auto section = engine.sceneManager->writeTo();
    remapSceneMixes (remap, section);
    engine.sceneManager->readFrom (section);
}

//==============================================================================
int Mixer::findFreeInput (bool stereo) const
{
    const auto count = juce::jlimit (0, engine::numChannels, numInputs.load());
    std::vector<bool> taken ((size_t) count, false);

    const auto take = [&taken, count] (int first, bool two)
    {
        for (auto d = first; d <= first + (two ? 1 : 0); ++d)
            if (d >= 0 && d < count)
                taken[(size_t) d] = true;
    };

    if (main.input.load() >= 0)
        take (main.input.load(), true);

    for (auto b : getActiveBuses())
        if (const auto& bus = *buses.getUnchecked (b); bus.input.load() >= 0)
            take (bus.input.load(), bus.stereo.load());

    const auto inUse = channelsInUse.load();

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *channels.getUnchecked (c);

        if (! channel.hidden.load() && ! channel.noInput.load())
            take (channel.input.load() == -1 ? c : channel.input.load(), channel.stereo.load());
    }

    // A pair needs two adjacent free inputs, on any index.
    for (int d = 0; d + (stereo ? 1 : 0) < count; ++d)
        if (! taken[(size_t) d] && (! stereo || ! taken[(size_t) d + 1]))
            return d;

    return -1;
}

bool Mixer::directOutFitsNewChannel (int first, bool stereo) const
{
    const auto last = first + (stereo ? 1 : 0);

    if (first < 0 || last >= numOutputs.load() || ! areOutputsFree (first, stereo))
        return false;

    const auto activeBuses = getActiveBuses();

    for (auto out = first; out <= last; ++out)
    {
        if (out == main.outLeft.load() || out == main.outRight.load())
            return false;

        for (auto b : activeBuses)
        {
            const auto& bus = *buses.getUnchecked (b);

            if (out == bus.outLeft.load() || (bus.stereo.load() && out == bus.outRight.load()))
                return false;
        }
    }

    return true;
}

void Mixer::setUpNewChannel (int channel, bool stereo, bool oneToOne)
{
    auto& record = *channels.getUnchecked (channel);

    // Set while searching, so that the channel does not count itself.
    record.noInput.store (true);
    const auto found = findFreeInput (stereo);
    record.noInput.store (found < 0);

    if (found < 0)
    {
        record.name = "Channel " + juce::String (channel + 1);
    }
    else
    {
        record.input.store (found);
        record.name = stereo ? "Inputs " + juce::String (engine.deviceLabels().getPhysicalInputNumber (found)) + "-"
                                   + juce::String (engine.deviceLabels().getPhysicalInputNumber (found + 1))
                             : "Input " + juce::String (engine.deviceLabels().getPhysicalInputNumber (found));
    }

    if (! oneToOne)
        return;

    record.toMain.store (false);
    record.directOutPre.store (true);
    record.armed.store (true);

    auto n = found >= 0 ? found : channel;

    if (stereo)
        n &= ~1;

    record.directOut.store (directOutFitsNewChannel (n, stereo) ? n : -1);
}

void Mixer::channelLayoutChanged()
{
    const auto inUse = channelsInUse.load();

    for (int c = 0; c < inUse; ++c)
        if (auto& channel = *channels.getUnchecked (c); channel.input.load() == c)
            channel.input.store (-1);

    refreshChannelRoles();
    updateLatencyCompensation();
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
}

} // namespace tarvik
