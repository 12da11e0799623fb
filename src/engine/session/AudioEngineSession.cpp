// Loading a session tree into the engine, a new empty session and a channel
// back to its defaults. Message thread; the audio thread keeps running and
// picks up each field at its next block, chains change under their locks.
#include "engine/AudioEngine.h"
#include "engine/mixer/EngineLevels.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"
#include "plugins/SandboxStarts.h"

namespace tarvik
{

namespace ids = sessionids;

namespace
{
constexpr float silentSendDb = -60.0f;
constexpr float maxFocusDepthDb = 30.0f;

float depthIn (const juce::ValueTree& root, const juce::Identifier& name, float fallback)
{
    const auto value = (double) root.getProperty (name, fallback);
    return std::isfinite (value) ? juce::jlimit (0.0f, maxFocusDepthDb, (float) value) : fallback;
}
// The inserts of the session's chains that would load in a sandbox.
int countSandboxedInserts (const AudioEngine& engine, const juce::ValueTree& tree)
{
    int count = 0;

    for (const auto& owner : tree)
    {
        if (! owner.hasType (ids::Main) && ! owner.hasType (ids::Bus) && ! owner.hasType (ids::Channel))
            continue;

        for (const auto& insert : owner)
        {
            if (! insert.hasType (ids::Insert) || insert.getNumChildren() == 0)
                continue;

            juce::PluginDescription description;

            if (const auto xml = insert.getChild (0).createXml())
                if (description.loadFromXml (*xml) && engine.wouldSandbox (description))
                    ++count;
        }
    }

    return count;
}
} // namespace

juce::StringArray AudioEngine::loadSessionTree (const juce::ValueTree& tree, bool safeMode)
{
    if (! tree.isValid() || ! tree.hasType (ids::TarvikSession))
        return { session::notASessionMessage };

    resetSession();
    setChannelCount (session::channelCountOf (tree));

    // The children of the sandboxed plug-ins start side by side while the
    // chains load in their order; safe mode loads none of them.
    const sandbox::ScopedSandboxStarts starts (safeMode ? 0 : countSandboxedInserts (*this, tree));

    // Older files kept the Main fader on the root; a Main element overrides it.
    if (tree.hasProperty (ids::masterDb))
    {
        const auto value = (double) tree[ids::masterDb];

        if (std::isfinite (value))
            main.faderDb.store (juce::jlimit (-60.0f, 10.0f, (float) value));
    }

    focusOn.store ((bool) tree.getProperty (ids::focusOn, true));
    focusLeadDb.store (depthIn (tree, ids::focusLeadDb, 5.0f));
    focusVoicesDb.store (depthIn (tree, ids::focusVoicesDb, 3.0f));

    juce::StringArray problems;

    for (const auto& child : tree)
    {
        if (child.hasType (ids::Main))
        {
            main.readFrom (child);
            restoreInserts (*this, main.chain, child, main.name, safeMode, false, problems);
        }
        else if (child.hasType (ids::Bus))
        {
            const auto index = (int) child.getProperty (ids::index, -1);

            if (index < 0 || index >= engine::numBuses || (double) child[ids::index] != (double) index)
                continue;

            auto& bus = *buses.getUnchecked (index);
            bus.readFrom (child);
            bus.inUse.store (true);
            restoreInserts (*this, bus.chain, child, bus.name, safeMode, false, problems);
        }
        else if (child.hasType (ids::Channel))
        {
            const auto index = (int) child.getProperty (ids::index, -1);

            if (! isChannelTarget (index) || (double) child[ids::index] != (double) index)
                continue;

            EngineChannel::readFrom (*this, index, child);

            // A pairing the engine refuses leaves the channel mono, without a word.
            if ((bool) child.getProperty (ids::stereo, false))
            {
                juce::String refused;
                setChannelStereo (index, true, refused);
            }

            setOutputWidth (index, (int) child.getProperty (ids::outWidth, 0));
            restoreInserts (*this, channels.getUnchecked (index)->chain, child, channels.getUnchecked (index)->name,
                            safeMode, false, problems);
        }
    }

    sceneManager->readFrom (tree.getChildWithName (ids::Scenes));
    userKeys.readFrom (tree.getChildWithName (ids::UserKeys));
    refreshChannelRoles();
    updateLatencyCompensation();
    resolveKeySources();
    sendChangeMessage();
    return problems;
}

void AudioEngine::resetSession()
{
    sceneManager->clear();
    userKeys.reset();
    setChannelCount (0);

    chainGoing (main.chain);
    main.chain.clear();
    main.chain.fxOff.store (false);
    main.faderDb.store (0.0f);
    main.mute.store (false);
    main.outLeft.store (0);
    main.outRight.store (1);
    main.input.store (-2);

    for (auto bus : getActiveBuses())
        removeBus (bus);

    for (int i = 0; i < engine::numChannels; ++i)
        resetChannel (i);

    // With every chain empty no source keys anything: the taps stop.
    updateLatencyCompensation();
    resolveKeySources();
    sendChangeMessage();
}

void AudioEngine::resetChannel (int index)
{
    if (! isChannelTarget (index))
        return;

    auto& channel = *channels.getUnchecked (index);
    chainGoing (channel.chain);
    channel.chain.clear();
    channel.chain.fxOff.store (false);
    channel.name = "Input " + juce::String (index + 1);
    channel.colour = channelPairColour (index).getARGB();
    channel.trimDb.store (0.0f);
    channel.faderDb.store (0.0f);
    channel.pan.store (0.0f);
    channel.mute.store (false);
    channel.solo.store (false);
    channel.toMain.store (true);
    channel.directOut.store (-1);
    channel.directOutPre.store (false);
    channel.outWidth.store (0);
    channel.deskChannel.store (0);
    channel.group.store (-1);
    channel.focus = roleAuto;
    channel.stereo.store (false);
    channel.hidden.store (false);
    channel.recallSafe.store (false);
    channel.armed.store (false);
    channel.input.store (-1);
    channel.noInput.store (false);
    channel.chain.setChannelMode (1);

    for (auto& send : channel.sends)
        send.store (silentSendDb);
}

} // namespace tarvik
