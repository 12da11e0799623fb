#pragma once

#include "platform/NamedEvent.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tarvik::sandbox
{

/** The shared-memory block through which a sandboxed plug-in's audio passes,
    262208 bytes: a 64-byte header, then 16 channel areas of 4096 floats.
    The host writes a chunk's samples, its sample and channel counts, then
    the request sequence (release) and signals the event; the child reads
    the sequence (acquire), processes the samples in place and then writes
    the done sequence (release), which the host reads (acquire). Sequences
    are unsigned, wrap around and are only compared for equality. */
constexpr int maxChunkSamples = 4096;
constexpr int maxChunkChannels = 16;
constexpr size_t audioHeaderBytes = 64;
constexpr size_t audioChannelBytes = maxChunkSamples * sizeof (float);
constexpr size_t audioBlockBytes = audioHeaderBytes + maxChunkChannels * audioChannelBytes; // 0x40040

struct SandboxAudioHeader
{
    std::atomic<std::uint32_t> requestSequence; // host: the chunk now in the channel areas, 1 for the first
    std::atomic<std::uint32_t> doneSequence;    // child: the last request sequence it finished
    std::atomic<std::int32_t> stop;             // host: 1 ends the child's audio thread
    std::atomic<std::int32_t> sampleCount;      // host: 0..4096
    std::atomic<std::int32_t> channelCount;     // host: 0..16
    std::uint8_t reserved[44];                  // stays zero
};

static_assert (sizeof (SandboxAudioHeader) == audioHeaderBytes);
static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free,
               "header words shared between processes must be plain lock-free words");

inline SandboxAudioHeader* audioHeaderOf (void* block) noexcept
{
    return static_cast<SandboxAudioHeader*> (block);
}

inline float* audioChannelOf (void* block, int channel) noexcept
{
    return reinterpret_cast<float*> (static_cast<char*> (block) + audioHeaderBytes + (size_t) channel * audioChannelBytes);
}

/** The event that tells a child's audio thread a chunk is ready. */
using NamedEvent = platform::NamedEvent;

/** A new id for one sandboxed plug-in: 10 lower-case hex digits of a new
    UUID. It names the block file and the event. */
juce::String makeSandboxId();

/** The block's file name "tarvik-<id>.shm" and the event's name "tv<id>". */
juce::String audioBlockFileName (const juce::String& id);
juce::String audioEventName (const juce::String& id);

/** True for a block file name or an event name of this form, as the child
    checks what the host sent it. */
bool isAudioBlockFileName (const juce::String& fileName);
bool isAudioEventName (const juce::String& name);

/** Deletes blocks and events in the private folder that dead processes
    left. Runs once per process; later calls do nothing. */
void removeStaleSandboxFilesOnce (const juce::File& privateFolder);

} // namespace tarvik::sandbox
