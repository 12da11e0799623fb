// Capturing the engine's mix into a scene and recalling it: at once, or as
// a fade that the manager's timer moves. Plug-in state is read and set
// outside the chain locks, which are held only to fetch one slot pointer.
#include "engine/scenes/SceneManager.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneIds.h"
#include "engine/session/SessionFile.h"
#include "telemetry/Session.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace tarvik
{

namespace ids = sceneids;

namespace
{
constexpr float minLevelDb = -60.0f;
constexpr float maxLevelDb = 10.0f;
constexpr float settledDb = 0.01f; // values this close to their target are set, not faded

/** The level of a stored value: clamped to the fader's range; a value that
    is not finite takes the default. */
float levelFrom (const juce::var& value, float fallback)
{
    const auto v = (double) value;
    return std::isfinite (v) ? juce::jlimit (minLevelDb, maxLevelDb, (float) v) : fallback;
}

float panFrom (const juce::var& value)
{
    const auto v = (double) value;
    return std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, (float) v) : 0.0f;
}

/** One item of a sends text as a level, or false when it is no number (an
    empty item, "x", "nan"): that send is then left as it is. */
bool parseSendItem (const juce::String& item, float& level)
{
    const auto text = item.trim().toStdString();

    if (text.empty())
        return false;

    char* end = nullptr;
    const auto v = std::strtod (text.c_str(), &end);

    if (end != text.c_str() + text.size() || ! std::isfinite (v))
        return false;

    level = juce::jlimit (minLevelDb, maxLevelDb, (float) v);
    return true;
}

juce::String base64Of (const juce::MemoryBlock& bytes)
{
    return bytes.toBase64Encoding();
}

/** Applies one chain's part of a scene; a damaged state text leaves its
    plug-in as it is and adds a line, named after targetName, to problems. */
void applyChainState (PluginChain& chain, const juce::ValueTree& element, bool recallPlugins,
                      const juce::String& targetName, juce::StringArray& problems)
{
    chain.fxOff.store ((bool) element.getProperty (ids::fxOff, false));
    int position = 0;

    for (const auto& ins : element)
    {
        if (! ins.hasType (ids::Ins))
            continue;

        auto* slot = chain.getSlot (position++);

        // A position that now holds another plug-in keeps its own settings.
        if (slot == nullptr || slot->description.createIdentifierString() != ins.getProperty (ids::id).toString())
            continue;

        slot->bypassed.store ((bool) ins.getProperty (ids::bypassed, false));

        if (! recallPlugins || ! ins.hasProperty (ids::state))
            continue;

        juce::MemoryBlock stored;

        // The count before the dot is checked against the text before
        // anything is allocated: a damaged scene never reaches the plug-in.
        if (! session::decodeState (ins.getProperty (ids::state).toString(), stored))
        {
            problems.add (targetName + ": " + slot->description.name
                          + " - its saved settings are damaged and were not restored.");
            continue;
        }

        if (stored.isEmpty())
            continue;

        if (slot->processor != nullptr)
        {
            juce::MemoryBlock now;
            slot->deliverPendingControls();
            slot->processor->getStateInformation (now);

            // A plug-in whose state is unchanged is not sent it again.
            if (now != stored)
                slot->processor->setStateInformation (stored.getData(), (int) stored.getSize());
        }
        else
        {
            slot->state = stored; // the plug-in gets it when it loads
        }
    }
}
} // namespace

//==============================================================================
juce::String sendsToText (const EngineChannel& channel, const std::function<float (const std::atomic<float>&)>& level)
{
    juce::StringArray items;

    for (const auto& send : channel.sends)
        items.add (juce::String (level != nullptr ? level (send) : send.load(), 2));

    return items.joinIntoString (",");
}

void captureChainState (const PluginChain& chain, juce::ValueTree& element)
{
    element.setProperty (ids::fxOff, chain.fxOff.load(), nullptr);

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        auto* slot = chain.getSlot (i);

        if (slot == nullptr)
            continue;

        juce::MemoryBlock state;

        if (slot->processor != nullptr)
        {
            slot->deliverPendingControls();
            slot->processor->getStateInformation (state);
        }
        else
        {
            state = slot->state;
        }

        juce::ValueTree ins (ids::Ins);
        ins.setProperty (ids::id, slot->description.createIdentifierString(), nullptr);
        ins.setProperty (ids::bypassed, slot->bypassed.load(), nullptr);
        ins.setProperty (ids::state, base64Of (state), nullptr);
        element.appendChild (ins, nullptr);
    }
}

juce::ValueTree SceneManager::captureMix() const
{
    // While a fade runs the live values are somewhere on their way: the mix
    // that is being set up is each faded value's target, with the mutes the
    // fade switches on at its end already on.
    std::unordered_map<const std::atomic<float>*, float> targets;

    for (const auto& fade : fades)
        targets[fade.field] = fade.to;

    const auto level = [&targets] (const std::atomic<float>& field) {
        const auto found = targets.find (&field);
        return found != targets.end() ? found->second : field.load();
    };

    const auto muted = [this] (const std::atomic<bool>& flag) {
        return flag.load() || std::find (deferredMutes.begin(), deferredMutes.end(), &flag) != deferredMutes.end();
    };

    juce::ValueTree mix (ids::Mix);

    juce::ValueTree main (ids::Main);
    main.setProperty (ids::fader, (double) level (engine->main.faderDb), nullptr);
    main.setProperty (ids::mute, muted (engine->main.mute), nullptr);
    captureChainState (engine->main.chain, main);
    mix.appendChild (main, nullptr);

    for (auto b : engine->mixer().getActiveBuses())
    {
        const auto& bus = *engine->buses.getUnchecked (b);
        juce::ValueTree element (ids::Bus);
        element.setProperty (ids::index, b, nullptr);
        element.setProperty (ids::fader, (double) level (bus.faderDb), nullptr);
        element.setProperty (ids::mute, muted (bus.mute), nullptr);
        captureChainState (bus.chain, element);
        mix.appendChild (element, nullptr);
    }

    const auto inUse = juce::jlimit (0, engine::numChannels, engine->channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *engine->channels.getUnchecked (c);

        if (channel.hidden.load())
            continue;

        juce::ValueTree element (ids::Ch);
        element.setProperty (ids::index, c, nullptr);
        element.setProperty (ids::fader, (double) level (channel.faderDb), nullptr);
        element.setProperty (ids::pan, (double) level (channel.pan), nullptr);
        element.setProperty (ids::mute, muted (channel.mute), nullptr);
        element.setProperty (ids::toMain, channel.toMain.load(), nullptr);
        element.setProperty (ids::sends, sendsToText (channel, level), nullptr);
        captureChainState (channel.chain, element);
        mix.appendChild (element, nullptr);
    }

    return mix;
}

//==============================================================================
/** What one recall collects: the values to fade and the mutes to defer. */
struct SceneManager::Recall
{
    bool fading = false;
    std::vector<FadeTarget> targets;
    std::vector<std::atomic<bool>*> mutes;

    void level (std::atomic<float>& field, float target)
    {
        const auto now = field.load();

        if (! fading || std::abs (now - target) <= settledDb)
            field.store (target);
        else
            targets.push_back ({ &field, now, target });
    }

    // A channel that a scene mutes stays audible through the fade and mutes
    // at its end; one that it unmutes is heard at once.
    void mute (std::atomic<bool>& flag, bool target)
    {
        if (! fading || ! target || flag.load())
            flag.store (target);
        else
            mutes.push_back (&flag);
    }

    void sends (EngineChannel& channel, const juce::String& text)
    {
        juce::StringArray items;
        items.addTokens (text, ",", {});

        for (int b = 0; b < juce::jmin (items.size(), engine::numBuses); ++b)
        {
            float target = 0.0f;

            // An empty or damaged item leaves its send alone: read as 0 dB
            // it could push a wedge to full level.
            if (parseSendItem (items[b], target))
                level (channel.sends[b], target);
        }
    }
};

void SceneManager::recall (int index)
{
    if (! validIndex (index))
        return;

    const auto& scene = *scenes.getUnchecked (index);
    orvel::telemetry::Session::countFeature ("scene_recall");
    endFade();
    engine->recorder.addMarker (scene.name.toStdString());

    Recall r;
    r.fading = scene.fade > 0.0;
    recallProblems.clear();

    for (const auto& element : scene.mix)
    {
        if (element.hasType (ids::Main))
        {
            auto& main = engine->main;
            r.level (main.faderDb, levelFrom (element.getProperty (ids::fader, 0.0), 0.0f));
            r.mute (main.mute, (bool) element.getProperty (ids::mute, false));
            applyChainState (main.chain, element, scene.recallPlugins, main.name, recallProblems);
        }
        else if (element.hasType (ids::Bus))
        {
            const auto b = (int) element.getProperty (ids::index, -1);

            if (b < 0 || b >= engine::numBuses || ! engine->buses.getUnchecked (b)->inUse.load())
                continue;

            auto& bus = *engine->buses.getUnchecked (b);
            r.level (bus.faderDb, levelFrom (element.getProperty (ids::fader, 0.0), 0.0f));
            r.mute (bus.mute, (bool) element.getProperty (ids::mute, false));
            applyChainState (bus.chain, element, scene.recallPlugins, bus.name, recallProblems);
        }
        else if (element.hasType (ids::Ch))
        {
            const auto c = (int) element.getProperty (ids::index, -1);

            if (c < 0 || c >= engine::numChannels)
                continue;

            auto& channel = *engine->channels.getUnchecked (c);

            if (channel.recallSafe.load() || channel.hidden.load())
                continue;

            r.level (channel.faderDb, levelFrom (element.getProperty (ids::fader, 0.0), 0.0f));
            r.level (channel.pan, panFrom (element.getProperty (ids::pan, 0.0)));
            r.mute (channel.mute, (bool) element.getProperty (ids::mute, false));
            channel.toMain.store ((bool) element.getProperty (ids::toMain, true));

            const auto sends = element.getProperty (ids::sends).toString();
            if (sends.isNotEmpty())
                r.sends (channel, sends);

            applyChainState (channel.chain, element, scene.recallPlugins, channel.name, recallProblems);
        }
    }

    current = index;

    if (! r.targets.empty() || ! r.mutes.empty())
        startFade (std::move (r.targets), std::move (r.mutes), scene.fade);

    // A bypass or chain switch can change what the chains delay.
    engine->mixer().updateLatencyCompensation();
    engine->sendChangeMessage();
    changed();
}

} // namespace tarvik
