#include "recording/WavReader.h"

#include "recording/LittleEndian.h"

namespace orvel
{
namespace
{
    using tarvik::platform::RawFile;

    bool readAt (RawFile& file, std::uint64_t position, void* into, size_t bytes)
    {
        return file.seek (position) && file.read (into, bytes) == bytes;
    }

    juce::String fixedText (const std::uint8_t* bytes, size_t width)
    {
        size_t n = 0;

        while (n < width && bytes[n] != 0)
            ++n;

        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) n);
    }

    WavInfo failed (WavInfo info, const char* error)
    {
        info.ok = false;
        info.error = error;
        return info;
    }

    const char* const knownTrailingChunks[] = { "cue ", "LIST", "iXML", "_PMX", "smpl", "inst", "JUNK", "PAD ", "id3 ", "ID3 " };
} // namespace

std::uint64_t WavInfo::dataBytes() const noexcept
{
    const auto available = fileSize > dataOffset ? fileSize - dataOffset : 0;
    const auto n = (dataSize != 0 && dataSize < available) ? dataSize : available;
    const auto frame = frameBytes();
    return frame == 0 ? 0 : n - n % frame;
}

bool isRecorderFormat (const WavInfo& info) noexcept
{
    const bool pcm = info.formatTag == 1 || info.formatTag == 0xFFFE;
    const bool sampleKind = (info.bitsPerSample == 24 && pcm) || (info.bitsPerSample == 32 && (pcm || info.formatTag == 3));
    return sampleKind && (info.channels == 1 || info.channels == 2);
}

juce::String unsupportedFormatText (const juce::File& path, const WavInfo& info)
{
    return "unsupported format in " + path.getFileName() + " (" + juce::String (info.bitsPerSample) + " bits, "
         + juce::String (info.channels) + (info.channels == 1 ? " channel)" : " channels)");
}

WavInfo parseWavFile (const juce::File& path)
{
    WavInfo info;
    const auto size = tarvik::platform::fileLength (path);

    if (size < 0)
    {
        info.fileSize = ~(std::uint64_t) 0;
        return failed (info, "cannot read file size");
    }

    juce::String error;
    auto file = tarvik::platform::FileOpener::system().open (path, RawFile::Mode::read, error);

    if (file == nullptr)
    {
        info.fileSize = (std::uint64_t) size;
        return failed (info, "cannot open file");
    }

    return parseWavStream (*file, size);
}

WavInfo parseWavStream (RawFile& file, std::int64_t size)
{
    WavInfo info;
    info.fileSize = (std::uint64_t) size;

    std::uint8_t head[12];

    if (size < 12 || ! readAt (file, 0, head, sizeof (head)))
        return failed (info, "file too short");

    info.isRf64 = le::isId (head, "RF64");

    if (! info.isRf64 && ! le::isId (head, "RIFF"))
        return failed (info, "not a RIFF/RF64 file");

    if (! le::isId (head + 8, "WAVE"))
        return failed (info, "not a WAVE file");

    bool haveFmt = false, haveData = false;
    std::uint64_t ds64DataSize = 0;

    if (info.fileSize >= 20)
    {
        std::uint64_t offset = 12;

        for (int chunk = 0;; ++chunk)
        {
            if (chunk >= maxWavChunks)
                return failed (info, "too many chunks before the audio");

            if (offset > maxWavHeaderBytes)
                return failed (info, "header too large");

            std::uint8_t header[8];

            if (! readAt (file, offset, header, sizeof (header)))
                break;

            const auto chunkSize = (std::uint64_t) le::get32 (header + 4);
            const auto body = offset + 8;

            if (chunk == 0)
                info.hasReserve = chunkSize == 28 && (le::isId (header, "JUNK") || le::isId (header, "ds64"));

            if (le::isId (header, "ds64") && chunkSize >= 24)
            {
                std::uint8_t ds64[24];

                if (readAt (file, body, ds64, sizeof (ds64)))
                    ds64DataSize = le::get64 (ds64 + 8);
            }
            else if (le::isId (header, "fmt ") && chunkSize >= 16)
            {
                std::uint8_t fmt[16];

                if (readAt (file, body, fmt, sizeof (fmt)))
                {
                    info.formatTag = le::get16 (fmt);
                    info.channels = le::get16 (fmt + 2);
                    info.sampleRate = le::get32 (fmt + 4);
                    info.bitsPerSample = le::get16 (fmt + 14);
                    haveFmt = true;
                }
            }
            else if (le::isId (header, "bext") && chunkSize >= 346)
            {
                std::uint8_t bext[346];

                if (readAt (file, body, bext, sizeof (bext)))
                {
                    info.description = fixedText (bext, 256);
                    info.originator = fixedText (bext + 256, 32);
                    info.timeReference = le::get64 (bext + 338);
                }
            }
            else if (le::isId (header, "data"))
            {
                if (body > maxWavHeaderBytes)
                    return failed (info, "header too large");

                info.dataOffset = body;
                info.dataSize = (info.isRf64 && chunkSize == 0xFFFFFFFFu) ? ds64DataSize : chunkSize;
                haveData = true;
                break;
            }

            offset = body + chunkSize + (chunkSize & 1);

            if (offset + 8 > info.fileSize)
                break;
        }
    }

    if (! haveFmt)
        return failed (info, "no fmt chunk");

    if (! haveData)
        return failed (info, "no data chunk");

    if (info.frameBytes() == 0)
        return failed (info, "invalid format");

    info.ok = true;
    return info;
}

bool hasOnlyKnownChunksAfter (const juce::File& path, std::uint64_t offset, std::uint64_t end)
{
    if (offset >= end)
        return offset == end;

    juce::String error;
    auto file = tarvik::platform::FileOpener::system().open (path, RawFile::Mode::read, error);

    if (file == nullptr)
        return false;

    for (int i = 0; i < 64; ++i)
    {
        std::uint8_t header[8];

        if (! readAt (*file, offset, header, sizeof (header)))
            return false;

        bool known = false;

        for (auto* id : knownTrailingChunks)
            known = known || le::isId (header, id);

        if (! known)
            return false;

        const auto size = (std::uint64_t) le::get32 (header + 4);
        offset += 8 + size + (size & 1);

        if (offset >= end)
            return offset == end;
    }

    return false;
}

bool readWavHeaderBytes (const juce::File& path, const WavInfo& info, std::vector<std::uint8_t>& bytes,
                         juce::String& error)
{
    juce::String openError;
    auto file = info.ok && info.dataOffset <= maxWavHeaderBytes
                  ? tarvik::platform::FileOpener::system().open (path, RawFile::Mode::read, openError)
                  : nullptr;

    bytes.assign ((size_t) std::min (info.dataOffset, maxWavHeaderBytes), 0);

    if (file == nullptr || info.dataOffset == 0 || ! readAt (*file, 0, bytes.data(), bytes.size()))
    {
        bytes.clear();
        error = "cannot read " + path.getFileName();
        return false;
    }

    return true;
}

} // namespace orvel
