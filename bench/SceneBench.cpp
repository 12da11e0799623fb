// What the scene manager costs on the message thread for a full mixer (128
// channels in use, 8 buses, no plug-ins): capturing the mix, one tick of a
// fade that moves every fader, pan and send, and a recall that starts one.
// A tick is one atomic store per moving value; at 16 ms a tick should stay
// far below a millisecond. Beside them, a channel insert and delete with
// all eight user keys read from 300 000-entry channel lists: the message
// thread must not notice either.
#include "engine/AudioEngine.h"
#include "engine/scenes/SceneIds.h"
#include "engine/userkeys/UserKeyIds.h"

#include <benchmark/benchmark.h>

namespace
{
namespace ids = tarvik::sceneids;
constexpr int channelCount = 128;

struct FullMixer
{
    FullMixer()
    {
        engine.channelCount = channelCount;
        engine.prepare (48000.0, 256, channelCount, 18);

        for (auto* bus : engine.buses)
            bus->inUse = true;

        scenes.setClock ([this] { return nowMs; });
    }

    /** A scene that moves every channel's fader, pan and sends: a fade of
        128 x 10 values. */
    int storeMovingScene()
    {
        const auto mix = scenes.captureMix();

        for (auto element : mix)
        {
            if (! element.hasType (ids::Ch))
                continue;

            element.setProperty (ids::fader, -20.0, nullptr);
            element.setProperty (ids::pan, 0.5, nullptr);
            element.setProperty (ids::sends, "-6,-6,-6,-6,-6,-6,-6,-6", nullptr);
        }

        const auto index = scenes.store ("Moving");
        scenes.getScene (index)->mix = mix;
        scenes.getScene (index)->fade = 30.0;
        return index;
    }

    tarvik::AudioEngine engine;
    tarvik::SceneManager& scenes = *engine.sceneManager;
    double nowMs = 0.0;
};

void captureMix (benchmark::State& state)
{
    FullMixer mixer;

    for (auto _ : state)
        benchmark::DoNotOptimize (mixer.scenes.captureMix());
}

void fadeTick (benchmark::State& state)
{
    FullMixer mixer;
    mixer.scenes.recall (mixer.storeMovingScene());

    for (auto _ : state)
    {
        mixer.nowMs += 0.001; // stays inside the 30 s fade
        mixer.scenes.timerCallback();
    }

    mixer.scenes.endFade();
}

void recallWithFade (benchmark::State& state)
{
    FullMixer mixer;
    const auto moving = mixer.storeMovingScene();
    const auto resting = mixer.scenes.store ("Resting");

    for (auto _ : state)
    {
        mixer.scenes.recall (resting);
        mixer.scenes.recall (moving);
    }

    mixer.scenes.endFade();
}

void insertAndDeleteWithHugeUserKeys (benchmark::State& state)
{
    namespace keyids = tarvik::userkeyids;
    FullMixer mixer;
    mixer.engine.mixer().setChannelCount (channelCount - 1);
    juce::StringArray items;

    for (int i = 0; i < 300000; ++i)
        items.add (juce::String (i)); // every one a different number, as in the worst file

    juce::ValueTree section (keyids::UserKeys);

    for (int k = 0; k < tarvik::UserKeys::numKeys; ++k)
    {
        juce::ValueTree key (keyids::Key);
        key.setProperty (keyids::index, k, nullptr);
        key.setProperty (keyids::kind, "mute", nullptr);
        key.setProperty (keyids::channels, items.joinIntoString (","), nullptr);
        section.appendChild (key, nullptr);
    }

    mixer.engine.userKeys.readFrom (section);
    juce::String error;

    for (auto _ : state)
    {
        const auto added = mixer.engine.mixer().insertChannels (0, false, error);
        juce::Array<int> gone { added };
        mixer.engine.mixer().deleteChannels (gone, error);
    }
}
} // namespace

BENCHMARK (captureMix)->Unit (benchmark::kMicrosecond);
BENCHMARK (fadeTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (recallWithFade)->Unit (benchmark::kMicrosecond);
BENCHMARK (insertAndDeleteWithHugeUserKeys)->Unit (benchmark::kMillisecond);
