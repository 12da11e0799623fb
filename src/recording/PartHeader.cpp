#include "recording/PartHeader.h"

#include "recording/LittleEndian.h"

namespace orvel
{

std::int64_t findHeaderChunk (const std::vector<std::uint8_t>& header, const char* id, std::uint32_t& size)
{
    std::uint64_t offset = 12;

    while (offset + 8 <= header.size())
    {
        const auto bodySize = le::get32 (header.data() + offset + 4);

        if (le::isId (header.data() + offset, id))
        {
            size = bodySize;
            return (std::int64_t) (offset + 8);
        }

        offset += 8 + (std::uint64_t) bodySize + (bodySize & 1);
    }

    return -1;
}

bool setStereoFormat (std::vector<std::uint8_t>& header)
{
    std::uint32_t size = 0;
    const auto fmt = findHeaderChunk (header, "fmt ", size);

    if (fmt < 0 || size < 16 || (std::uint64_t) fmt + 16 > header.size())
        return false;

    auto* p = header.data() + fmt;
    const auto bytesPerSample = (std::uint32_t) le::get16 (p + 14) / 8;
    const auto rate = le::get32 (p + 4);
    le::put16 (p + 2, 2);
    le::put32 (p + 8, 2 * bytesPerSample * rate);
    le::put16 (p + 12, (std::uint16_t) (2 * bytesPerSample));
    return true;
}

void setHeaderDescription (std::vector<std::uint8_t>& header, const juce::String& text)
{
    std::uint32_t size = 0;
    const auto bext = findHeaderChunk (header, "bext", size);

    if (bext < 0 || size < 256 || (std::uint64_t) bext + 256 > header.size())
        return;

    const auto* bytes = text.toRawUTF8();
    size_t n = std::min<size_t> (std::strlen (bytes), 255);

    // Never leave half a character in the field.
    if (n < std::strlen (bytes))
        while (n > 0 && ((unsigned char) bytes[n] & 0xC0) == 0x80)
            --n;

    auto* field = header.data() + bext;
    std::memset (field, 0, 256);
    std::memcpy (field, bytes, n);
}

CopyResult copyPartFrames (tarvik::platform::RawFile& left, tarvik::platform::RawFile* right,
                           tarvik::platform::RawFile& out, std::uint64_t from, std::uint64_t to,
                           std::uint64_t leftFrames, std::uint64_t rightFrames, std::uint32_t bytesPerSample,
                           std::uint64_t& framesDone, const std::atomic<bool>* cancel,
                           const std::function<void()>& onBlock)
{
    constexpr std::uint64_t blockFrames = 65536;
    const auto channels = right != nullptr ? 2u : 1u;
    std::vector<std::uint8_t> leftBuffer (blockFrames * bytesPerSample);
    std::vector<std::uint8_t> rightBuffer (right != nullptr ? blockFrames * bytesPerSample : 0);
    std::vector<std::uint8_t> interleaved (right != nullptr ? blockFrames * bytesPerSample * 2 : 0);

    auto readPart = [&] (tarvik::platform::RawFile& part, std::vector<std::uint8_t>& buffer, std::uint64_t frame,
                         std::uint64_t partFrames, std::uint64_t count) {
        const auto available = frame < partFrames ? std::min (count, partFrames - frame) : 0;
        const auto got = available == 0 ? 0 : part.read (buffer.data(), (size_t) (available * bytesPerSample));
        // A part that turned out shorter is silence from there on.
        std::memset (buffer.data() + got, 0, (size_t) (count * bytesPerSample - got));
    };

    framesDone = from;

    while (framesDone < to)
    {
        if (cancel != nullptr && cancel->load())
            return CopyResult::cancelled;

        const auto count = std::min (blockFrames, to - framesDone);
        readPart (left, leftBuffer, framesDone, leftFrames, count);
        const std::uint8_t* block = leftBuffer.data();

        if (right != nullptr)
        {
            readPart (*right, rightBuffer, framesDone, rightFrames, count);

            for (std::uint64_t i = 0; i < count; ++i)
            {
                std::memcpy (interleaved.data() + (2 * i) * bytesPerSample, leftBuffer.data() + i * bytesPerSample, bytesPerSample);
                std::memcpy (interleaved.data() + (2 * i + 1) * bytesPerSample, rightBuffer.data() + i * bytesPerSample, bytesPerSample);
            }

            block = interleaved.data();
        }

        const auto bytes = (size_t) (count * bytesPerSample * channels);

        if (out.write (block, bytes) != bytes)
            return CopyResult::writeFailed;

        framesDone += count;

        if (onBlock)
            onBlock();
    }

    return CopyResult::done;
}

} // namespace orvel
