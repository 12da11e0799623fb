// libFuzzer target for the WAV/RF64 header reader: any bytes must give a
// clean result, within the reader's caps, without reading out of bounds.
// Built by `make fuzz` (clang); not part of the default build.

#include "recording/WavReader.h"

#include <cstring>

namespace
{
class MemoryFile final : public tarvik::platform::RawFile
{
public:
    MemoryFile (const std::uint8_t* d, size_t n) : data (d), size (n) {}

    size_t write (const void*, size_t) override { return 0; }

    size_t read (void* into, size_t bytes) override
    {
        const auto n = position >= size ? 0 : std::min<std::uint64_t> (bytes, size - position);
        std::memcpy (into, data + position, (size_t) n);
        position += n;
        return (size_t) n;
    }

    bool seek (std::uint64_t p) override { position = p; return true; }
    bool seekToEnd() override { position = size; return true; }
    std::int64_t length() override { return (std::int64_t) size; }
    bool flush() override { return true; }
    bool sync() override { return true; }
    bool truncate (std::uint64_t) override { return false; }
    bool close() override { return true; }
    juce::String lastError() const override { return {}; }

private:
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t position = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    MemoryFile file (data, size);
    const auto info = orvel::parseWavStream (file, (std::int64_t) size);

    if (info.ok)
    {
        // What the finishing code relies on: the audio lies inside the file
        // and behind a header of bounded size.
        if (info.dataOffset > size || info.dataOffset > orvel::maxWavHeaderBytes || info.frameBytes() == 0)
            __builtin_trap();

        if (info.dataOffset + info.dataBytes() > size)
            __builtin_trap();
    }
    else if (info.error.isEmpty())
    {
        __builtin_trap();
    }

    return 0;
}
