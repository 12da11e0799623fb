// Loading a session tree into the engine and a new empty session. Message thread; the audio thread keeps running and
// picks up each field at its next block, chains change under their locks.
#include "engine/session/EngineSession.h"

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
                if (description.loadFromXml (*xml) && engine.chains().wouldSandbox (description))
                    ++count;
        }
    }

    return count;
}
} // namespace

EngineSession::EngineSession (AudioEngine& owner) : engine (owner) {}

juce::StringArray EngineSession::loadSessionTree (const juce::ValueTree& tree, bool safeMode)
{
    if (! tree.isValid() || ! tree.hasType (ids::TarvikSession))
        return { session::notASessionMessage };

    resetSession();
    engine.mixer().setChannelCount (session::channelCountOf (tree));

    // The children of the sandboxed plug-ins start side by side while the
    // chains load in their order; safe mode loads none of them.
    const sandbox::ScopedSandboxStarts starts (safeMode ? 0 : countSandboxedInserts (engine, tree));

    // Older files kept the Main fader on the root; a Main element overrides it.
    if (tree.hasProperty (ids::masterDb))
    {
        const auto value = (double) tree[ids::masterDb];

        if (std::isfinite (value))
            engine.mixer().main.faderDb.store (juce::jlimit (-60.0f, 10.0f, (float) value));
    }

    engine.focusOn.store ((bool) tree.getProperty (ids::focusOn, true));
    engine.focusLeadDb.store (depthIn (tree, ids::focusLeadDb, 5.0f));
    engine.focusVoicesDb.store (depthIn (tree, ids::focusVoicesDb, 3.0f));

    juce::StringArray problems;

    for (const auto& child : tree)
    {
        if (child.hasType (ids::Main))
        {
            engine.mixer().main.readFrom (child);
            restoreInserts (engine, engine.mixer().main.chain, child, engine.mixer().main.name, safeMode, false,
                            problems);
        }
        else if (child.hasType (ids::Bus))
        {
            const auto index = (int) child.getProperty (ids::index, -1);

            if (index < 0 || index >= engine::numBuses || (double) child[ids::index] != (double) index)
                continue;

            auto& bus = *engine.mixer().buses.getUnchecked (index);
            bus.readFrom (child);
            bus.inUse.store (true);
            restoreInserts (engine, bus.chain, child, bus.name, safeMode, false, problems);
        }
        else if (child.hasType (ids::Channel))
        {
            const auto index = (int) child.getProperty (ids::index, -1);

            if (! isChannelTarget (index) || (double) child[ids::index] != (double) index)
                continue;

            EngineChannel::readFrom (engine, index, child);

            // A pairing the engine refuses leaves the channel mono, without a word.
            if ((bool) child.getProperty (ids::stereo, false))
            {
                juce::String refused;
                engine.mixer().setChannelStereo (index, true, refused);
            }

            engine.mixer().setOutputWidth (index, (int) child.getProperty (ids::outWidth, 0));
            restoreInserts (engine, engine.mixer().channels.getUnchecked (index)->chain, child, engine.mixer().channels.getUnchecked (index)->name,
                            safeMode, false, problems);
        }
    }

    engine.sceneManager->readFrom (tree.getChildWithName (ids::Scenes));
    engine.userKeys.readFrom (tree.getChildWithName (ids::UserKeys));
    engine.mixer().refreshChannelRoles();
    engine.mixer().updateLatencyCompensation();
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
    return problems;
}

void EngineSession::resetSession()
{
    engine.sceneManager->clear();
    engine.userKeys.reset();
    engine.mixer().setChannelCount (0);

    engine.chains().chainGoing (engine.mixer().main.chain);
    engine.mixer().main.chain.clear();
    engine.mixer().main.chain.fxOff.store (false);
    engine.mixer().main.faderDb.store (0.0f);
    engine.mixer().main.mute.store (false);
    engine.mixer().main.outLeft.store (0);
    engine.mixer().main.outRight.store (1);
    engine.mixer().main.input.store (-2);

    for (auto bus : engine.mixer().getActiveBuses())
        engine.mixer().removeBus (bus);

    for (int i = 0; i < engine::numChannels; ++i)
        engine.mixer().resetChannel (i);

    // With every chain empty no source keys anything: the taps stop.
    engine.mixer().updateLatencyCompensation();
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
}

} // namespace tarvik
