// libFuzzer target for the WAV/RF64 header reader and the two repairs that
// rewrite files from what their headers say: any bytes must give a clean
// result, within the reader's caps, without reading out of bounds, and the
// repairs must never cut audio that the file holds.
// Built by `make fuzz` (clang); not part of the default build.

#include "recording/WavReader.h"
#include "recording/WavRepair.h"

#include <cstring>
#include <unistd.h>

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

/** The file every input is written to (twice), on a RAM disk when there is
    one; its folder goes when the fuzzer exits. */
struct ScratchFolder
{
    ScratchFolder()
    {
        const juce::File shm ("/dev/shm");
        const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("orvel-fuzz-wav-" + juce::String ((int) ::getpid()));
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

juce::File scratchFile()
{
    static ScratchFolder scratch;
    return scratch.folder.getChildFile ("input.wav");
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** The bytes from..to of the input are still in the file, unchanged. */
bool keeps (const juce::MemoryBlock& now, const std::uint8_t* data, std::uint64_t from, std::uint64_t to)
{
    return to <= now.getSize() && std::memcmp (static_cast<const std::uint8_t*> (now.getData()) + from, data + from, (size_t) (to - from)) == 0;
}

void checkRepairs (const std::uint8_t* data, size_t size, const orvel::WavInfo& info)
{
    const auto path = scratchFile();
    path.replaceWithData (data, size);

    // The repair of a cut-short file only rewrites header fields and may add
    // a pad byte: the file never gets shorter, and what it declares then is there.
    const auto fix = orvel::fixWavHeader (path);
    const auto fixed = contentOf (path);

    if (fixed.getSize() < size)
        __builtin_trap();

    if (fix.changed)
    {
        const auto after = orvel::parseWavFile (path);

        if (! after.ok || after.dataSize != fix.newDataBytes || after.dataOffset + after.dataSize > after.fileSize)
            __builtin_trap();

        if (! keeps (fixed, data, info.dataOffset, size))
            __builtin_trap(); // the audio itself was touched
    }

    // The markers repair cuts only what follows the declared audio: all of
    // the audio stays, byte for byte.
    path.replaceWithData (data, size);
    juce::String error;

    if (orvel::repairWavFile (path, { { 0, "Start" }, { 5, "Odd" } }, error))
    {
        const auto end = std::min<std::uint64_t> (size, info.dataOffset + std::min<std::uint64_t> (info.dataSize, size));

        if (! keeps (contentOf (path), data, info.dataOffset, end))
            __builtin_trap();
    }
    else if (error.isEmpty())
    {
        __builtin_trap();
    }
}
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

    if (info.ok)
        checkRepairs (data, size, info);

    return 0;
}
