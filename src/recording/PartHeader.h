#pragma once

#include "platform/RawFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvel
{

/** Helpers shared by the final files of a take and the stereo files made
    from parts: patching a part's header for the file made from it, and the
    block copy that joins one or two mono parts. Pure functions on the
    caller's buffers and files; the recorder's job thread calls them. */

/** Offset of the body of the first chunk with that id in a header (walking
    from byte 12), or -1. The chunk's size is returned in size. */
std::int64_t findHeaderChunk (const std::vector<std::uint8_t>& header, const char* id, std::uint32_t& size);

/** Sets channels 2, byte rate and block align for two channels in the fmt
    chunk; false when there is none. */
bool setStereoFormat (std::vector<std::uint8_t>& header);

/** Replaces the bext Description (when the chunk has its 256 bytes) with
    text: at most 255 bytes, cut at a character boundary, zeros after it. */
void setHeaderDescription (std::vector<std::uint8_t>& header, const juce::String& text);

/** How a block copy ended. */
enum class CopyResult
{
    done,
    cancelled,
    writeFailed
};

/** Copies frames from..to of one mono part (right null) or two parts
    interleaved (left sample, then right) into out, which must be positioned
    at frame from; the parts must be positioned at their frame from too. A
    part shorter than leftFrames / rightFrames says gives silence for the
    rest. Blocks of at most 65536 frames; after each block framesDone is
    updated and onBlock (when set) is called. */
CopyResult copyPartFrames (tarvik::platform::RawFile& left, tarvik::platform::RawFile* right,
                           tarvik::platform::RawFile& out, std::uint64_t from, std::uint64_t to,
                           std::uint64_t leftFrames, std::uint64_t rightFrames, std::uint32_t bytesPerSample,
                           std::uint64_t& framesDone, const std::atomic<bool>* cancel,
                           const std::function<void()>& onBlock = {});

} // namespace orvel
