#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace tarvik
{

/** One track of a take as the engine hands it over. */
struct RecordTrackSpec
{
    int input = 0;      // index into the 130-entry tap table (128 inputs, Main L, Main R)
    std::string name;   // UTF-8
    std::string side;   // "L", "R" or empty: the halves of a stereo pair
};

/** The recorder's disk writer: takes the engine's tap table on the audio
    thread and keeps the per-input meters of the take.

    Owned by SessionRecorder. open() and close() run on the message thread;
    pushBlock() runs on the audio thread and never blocks or allocates. The
    active flag is true while a take is set up; the engine reads it before
    it hands audio over. */
class DiskWriter
{
public:
    static constexpr int numTaps = 130;

    DiskWriter() = default;
    ~DiskWriter() = default;

    /** True while a take is set up. Any thread. */
    bool isActive() const noexcept { return active.load (std::memory_order_acquire); }

    /** Sets up the tracks of a take and makes the writer active. Returns
        false with a sentence in error when a track names no tap. */
    bool open (const std::vector<RecordTrackSpec>& tracks, std::string& error);

    /** Ends the take: the writer is no longer active. Message thread. */
    void close();

    /** Audio thread, once per sub-block, with the 130-entry tap table (a
        null entry is silence): raises each track's input meter and sets its
        clip flag at 0.999. */
    void pushBlock (const float* const* channels, int count, int numSamples) noexcept;

    /** The peak of a tap input since the last call, which resets it to 0. */
    float takeInputPeak (int input) noexcept;

    /** Whether the tap input reached 0.999 during the take. */
    bool hasClipped (int input) const noexcept;

private:
    std::atomic<bool> active { false };
    std::array<int, numTaps> trackInputs {}; // written only while inactive
    std::atomic<int> numTracks { 0 };
    std::array<std::atomic<float>, numTaps> inputPeaks {};
    std::array<std::atomic<bool>, numTaps> inputClips {};

    JUCE_DECLARE_NON_COPYABLE (DiskWriter)
};

} // namespace tarvik
