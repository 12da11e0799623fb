// The engine's side of starting a take: which taps become tracks, under
// which names. The recorder does the rest. Message thread only.
#include "engine/EngineRecording.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

EngineRecording::EngineRecording (AudioEngine& owner) : engine (owner) {}

namespace
{
constexpr int mainLeftTap = SessionRecorder::numInputs;
constexpr int mainRightTap = SessionRecorder::numInputs + 1;
} // namespace

std::vector<RecordTrackSpec> EngineRecording::makeRecordTracks (bool multitrack) const
{
    std::vector<RecordTrackSpec> tracks { { mainLeftTap, "Main L", "L" }, { mainRightTap, "Main R", "R" } };

    if (! multitrack)
        return tracks;

    const auto limit = juce::jlimit (0, SessionRecorder::numInputs, engine.mixer().numInputs.load());
    std::vector<bool> taken ((size_t) SessionRecorder::numInputs, false);

    const auto isFree = [&] (int input) { return input >= 0 && input < limit && ! taken[(size_t) input]; };

    const auto add = [&] (int input, const juce::String& name, const char* side)
    {
        if (! isFree (input))
            return;

        taken[(size_t) input] = true;
        tracks.push_back ({ input, name.toStdString(), side });
    };

    const auto inUse = juce::jlimit (0, engine::numChannels, engine.mixer().channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *engine.mixer().channels.getUnchecked (c);

        if (channel.hidden.load() || ! channel.armed.load() || channel.noInput.load())
            continue;

        auto name = channel.name.trim();

        if (name.isEmpty())
            name = "Ch " + juce::String (c + 1);

        const auto first = engine.mixer().channelInputIndex (c);

        if (channel.stereo.load())
        {
            // Only a whole pair may become one stereo file: a half that is
            // missing or already recorded by another channel leaves the
            // other half a mono track.
            const auto paired = isFree (first) && isFree (first + 1);
            add (first, name + " L", paired ? "L" : "");
            add (first + 1, name + " R", paired ? "R" : "");
        }
        else
        {
            add (first, name, "");
        }
    }

    return tracks;
}

bool EngineRecording::startRecording (const juce::String& takeFolder, bool multitrack, const juce::String& takeName,
                                  juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! engine.running)
    {
        error = "No audio interface is running.";
        return false;
    }

    std::string recorderError;

    if (! recorder.start (takeFolder.toStdString(), engine.sampleRate.load(), takeName.toStdString(),
                          makeRecordTracks (multitrack), recorderError))
    {
        error = juce::String::fromUTF8 (recorderError.c_str());
        return false;
    }

    return true;
}

} // namespace tarvik
