/*
 * Turns the mono part files of a recorded track into its final WAV file, one channel for a single
 * part or two for a stereo pair, and checks the result. finishTarget can be called repeatedly
 * while the take grows and once more with final set: each call reads the part headers again and
 * carries on from target.framesDone, the state that links the calls. A missing, shortened or
 * differently laid out final file is begun again through startFinalFile. After the copy the header
 * is updated, the file cut to its audio and, at the end of the take, the markers are added.
 * finalFileHoldsParts then compares the lengths and formats of the files on disk, independently of
 * framesDone.
 */
#include "recording/FinalFiles.h"

#include "recording/PartHeader.h"
#include "recording/WavHeader.h"
#include "recording/WavRepair.h"

namespace orvel
{
namespace
{
    using tarvik::platform::FileOpener;
    using tarvik::platform::RawFile;

    /** Whole samples of a part: while the take runs, whatever follows the
        header (the writer's header refresh lags behind); after it, what the
        header and the file agree on. */
    std::uint64_t partFrames (const WavInfo& info, std::uint32_t bytesPerSample, bool final)
    {
        // Dividing by the bytes of one sample gives frames only because partsMatch has already
        // limited the parts to one channel.
        if (final)
            return info.dataBytes() / bytesPerSample;

        // With audio from byte 1000, a 4001-byte file of 24-bit samples gives 3001 / 3 = 1000
        // frames; the odd byte of an unfinished sample is left for a later call. The comparison
        // keeps the unsigned subtraction from wrapping when the file ends within its header.
        return info.fileSize > info.dataOffset ? (info.fileSize - info.dataOffset) / bytesPerSample : 0;
    }

    bool partsMatch (const WavInfo& first, const WavInfo* second)
    {
        // Fewer than 8 bits would make the bytes per sample 0, which later serves as a divisor.
        if (first.channels != 1 || first.bitsPerSample < 8)
            return false;

        // The header lengths may differ, since finishTarget seeks in each part by that part's own
        // data offset.
        return second == nullptr
            || (second->channels == 1 && second->bitsPerSample == first.bitsPerSample
                && second->sampleRate == first.sampleRate && second->formatTag == first.formatTag);
    }

    bool startFinalFile (const SaveTarget& target, const WavInfo& firstInfo, juce::String& error)
    {
        std::vector<std::uint8_t> header;

        if (! readWavHeaderBytes (target.firstPart, firstInfo, header, error))
            return false;

        if (target.isStereo() && ! setStereoFormat (header))
        {
            error = "no fmt chunk";
            return false;
        }

        // The header has to keep its length through these edits: finishTarget writes the audio at
        // the first part's data offset and starts anew when the final file's offset differs.
        setHeaderDescription (header, target.name);
        target.finalFile.getParentDirectory().createDirectory();

        // The part's header declares the part's audio: the new file starts
        // declaring none, and takes the final name only once its header is
        // whole, so that a crash never leaves a final file that declares
        // more than it holds or one without a header.
        const auto frameBytes = (std::uint64_t) (firstInfo.bitsPerSample / 8u) * (target.isStereo() ? 2u : 1u);
        // A sibling is in the same folder, so the rename does not have to move data between
        // drives.
        const auto temporary = target.finalFile.getSiblingFile (target.finalFile.getFileName() + ".part");
        juce::String systemError;
        auto file = FileOpener::system().open (temporary, RawFile::Mode::createReadWrite, systemError);
        bool ok = file != nullptr && file->write (header.data(), header.size()) == header.size()
               && updateRf64Header (*file, header.size(), 0, (std::uint32_t) frameBytes, true) && file->sync();
        // close stands before ok so that it runs even after a failed write, and its own failure
        // still counts. It also has to come before the rename, as Windows may refuse to rename an
        // open file.
        ok = file != nullptr && file->close() && ok;
        ok = ok && tarvik::platform::renameReplacing (temporary, target.finalFile, systemError);

        if (! ok)
        {
            temporary.deleteFile();
            error = "cannot write " + target.finalFile.getFileName();
        }

        return ok;
    }
} // namespace

bool finishTarget (SaveTarget& target, const std::vector<RecorderMarker>& markers, bool final, juce::String& error,
                   const std::atomic<bool>* cancel)
{
    error.clear();
    juce::String ignored;

    if (! target.isStereo() && target.finalFile == target.firstPart)
    {
        // The part is itself the final file here, so there is nothing to copy; markers wait for
        // the end of the take because the recorder is still appending audio.
        if (final && ! markers.empty())
            repairWavFile (target.finalFile, markers, ignored);

        return true;
    }

    const auto firstInfo = parseWavFile (target.firstPart);
    const auto secondInfo = target.isStereo() ? parseWavFile (target.secondPart) : WavInfo();

    if (! firstInfo.ok || (target.isStereo() && ! secondInfo.ok))
    {
        error = "cannot read " + (firstInfo.ok ? target.secondPart : target.firstPart).getFileName();
        return false;
    }

    // Buffers and frames are sized from these headers: only the recorder's
    // own formats are believed.
    if (! isRecorderFormat (firstInfo) || (target.isStereo() && ! isRecorderFormat (secondInfo)))
    {
        error = isRecorderFormat (firstInfo) ? unsupportedFormatText (target.secondPart, secondInfo)
                                             : unsupportedFormatText (target.firstPart, firstInfo);
        return false;
    }

    if (! partsMatch (firstInfo, target.isStereo() ? &secondInfo : nullptr))
    {
        error = target.name + ": the recorded files do not match";
        return false;
    }

    const std::uint32_t bytesPerSample = firstInfo.bitsPerSample / 8u;
    const std::uint32_t channels = target.isStereo() ? 2u : 1u;
    const std::uint32_t frameBytes = bytesPerSample * channels;
    const auto firstFrames = partFrames (firstInfo, bytesPerSample, final);
    const auto secondFrames = target.isStereo() ? partFrames (secondInfo, bytesPerSample, final) : firstFrames;
    // With 1000 and 900 frames in the two halves, a running take is copied up to 900, where both
    // sides exist, and the last call goes up to 1000.
    const auto goal = final ? std::max (firstFrames, secondFrames) : std::min (firstFrames, secondFrames);

    const auto finalInfo = target.finalFile.existsAsFile() ? parseWavFile (target.finalFile) : WavInfo();
    // Counted from the file's size rather than its header, because an interrupted copy can leave
    // more audio than the header declares. At 6 bytes a frame, 600 bytes hold 100 frames; if
    // framesDone says 120, the file is started again.
    const auto heldFrames = finalInfo.ok && finalInfo.fileSize > finalInfo.dataOffset
                              ? (finalInfo.fileSize - finalInfo.dataOffset) / frameBytes : 0;

    // A final file that lost frames since the last run (cut by hand, or a
    // drive that failed) is started again rather than resumed over a hole.
    const bool startAnew = target.framesDone == 0 || ! finalInfo.ok || finalInfo.dataOffset != firstInfo.dataOffset
                        || finalInfo.channels != channels || heldFrames < target.framesDone;

    if (startAnew)
    {
        if (! startFinalFile (target, firstInfo, error))
            return false;

        target.framesDone = 0;
    }

    if (target.framesDone > goal)
        return true;

    juce::String openError;
    auto first = FileOpener::system().open (target.firstPart, RawFile::Mode::read, openError);
    auto second = target.isStereo() ? FileOpener::system().open (target.secondPart, RawFile::Mode::read, openError) : nullptr;
    auto out = FileOpener::system().open (target.finalFile, RawFile::Mode::readWrite, openError);

    if (first == nullptr || (target.isStereo() && second == nullptr) || out == nullptr)
    {
        error = "cannot open " + target.finalFile.getFileName();
        return false;
    }

    const auto dataOffset = firstInfo.dataOffset;

    if (! out->seek (dataOffset + target.framesDone * frameBytes) || ! first->seek (dataOffset + target.framesDone * bytesPerSample)
        || (second != nullptr && ! second->seek (secondInfo.dataOffset + target.framesDone * bytesPerSample)))
    {
        error = "cannot read the recording";
        return false;
    }

    std::uint64_t done = target.framesDone;
    // The callback stores progress in the target during the copy, so framesDone can advance before
    // this call returns.
    const auto copied = copyPartFrames (*first, second.get(), *out, target.framesDone, goal, firstFrames, secondFrames,
                                        bytesPerSample, done, cancel, [&] { target.framesDone = done; });
    target.framesDone = done;

    // framesDone keeps what was copied, so a later call can resume there; the header still
    // declares its earlier length.
    if (copied == CopyResult::writeFailed)
    {
        error = "the disk is full or cannot be written";
        return false;
    }

    // Taken from framesDone, not goal, so that a cancelled copy declares just the frames it has.
    const auto dataBytes = target.framesDone * frameBytes;

    if (! updateRf64Header (*out, dataOffset, dataBytes, frameBytes, true) || ! out->flush() || ! out->sync())
    {
        error = "cannot finish " + target.finalFile.getFileName();
        return false;
    }

    // Drop old marker chunks and anything stale behind the audio; the pad
    // byte is written, not kept from whatever stood there.
    bool trimmed = out->truncate (dataOffset + dataBytes);

    // RIFF chunks are padded to an even length: 101 mono 24-bit frames take 303 bytes and need one
    // more, while 16-bit, 32-bit and stereo frames come out even.
    if (trimmed && (dataBytes & 1) != 0)
    {
        const std::uint8_t zero = 0;
        trimmed = out->seekToEnd() && out->write (&zero, 1) == 1;
    }

    // Closed before the markers are added, since repairWavFile works on the file by its path.
    const bool closed = out->close();

    if (! trimmed || ! closed)
    {
        error = "cannot finish " + target.finalFile.getFileName();
        return false;
    }

    // A cancelled copy gets no markers, as more audio still has to go where they would stand.
    if (final && copied == CopyResult::done && ! markers.empty())
        repairWavFile (target.finalFile, markers, ignored);

    return true;
}

bool finalFileHoldsParts (const SaveTarget& target)
{
    const auto first = parseWavFile (target.firstPart);
    const auto second = target.isStereo() ? parseWavFile (target.secondPart) : WavInfo();
    const auto result = parseWavFile (target.finalFile);

    // The zero check protects the division by the first part's frame size below.
    if (! first.ok || (target.isStereo() && ! second.ok) || ! result.ok || first.frameBytes() == 0)
        return false;

    const auto frames = std::max (first.dataBytes() / first.frameBytes(),
                                  target.isStereo() && second.frameBytes() != 0 ? second.dataBytes() / second.frameBytes() : 0);
    const auto channels = target.isStereo() ? 2u : 1u;

    // The declared size must equal the bytes really available and match the longer part: halves of
    // 1000 and 900 frames at 24 bits call for 1000 * 6 = 6000 bytes.
    return result.channels == channels && result.bitsPerSample == first.bitsPerSample
        && result.dataSize == result.dataBytes() && result.dataBytes() == frames * result.frameBytes();
}

} // namespace orvel
