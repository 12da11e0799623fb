/*
 * Joins the separate left and right mono recordings of a take into stereo WAV files and deletes
 * the halves once the result checks out. makeStereoFiles reads the take's tracks file and handles
 * two layouts: halves in ".parts" behind one "stereo" row, then consecutive "L" and "R" rows with
 * files in the take folder. Both go through interleaveStereoFile, which builds a temporary file,
 * verifies it and renames it into place. Its true result is what permits deleting a pair, and its
 * error "stopped" tells a cancel from a real failure. Runs cut short are picked up again by the
 * next call.
 */
#include "recording/StereoFiles.h"

#include "platform/FileLimits.h"
#include "recording/PartHeader.h"
#include "recording/TracksFile.h"
#include "recording/WavHeader.h"
#include "recording/WavRepair.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvel
{
namespace
{
    using tarvik::platform::FileOpener;
    using tarvik::platform::RawFile;

    // Kept free on top of what the stereo files need; only the older layout checks disk space.
    constexpr std::int64_t spareBytes = 67108864; // 64 MiB

    /** A regular file, not a folder or a link to somewhere else. */
    bool isRegularFile (const juce::File& file)
    {
        return file.existsAsFile() && ! file.isSymbolicLink();
    }

    void deleteRegularFile (const juce::File& file)
    {
        if (isRegularFile (file))
            file.deleteFile();
    }

    // A null progress is allowed and means nobody is watching.
    void setProgress (std::atomic<double>* progress, double value)
    {
        if (progress != nullptr)
            progress->store (value);
    }

    bool cancelled (const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

    /** The pair's own stereo file: one that an earlier, interrupted run made
        from these very parts (stereo, the pair's description, all frames).
        Anything else of that name belongs to someone else. */
    bool isOwnStereoFile (const juce::File& output, const juce::File& left, const juce::File& right, const juce::String& description)
    {
        const auto out = parseWavFile (output);
        const auto l = parseWavFile (left);
        const auto r = parseWavFile (right);

        // A zero frame size on the left would divide by zero below; on the right it is handled
        // there and counts as no frames.
        if (! out.ok || ! l.ok || ! r.ok || out.channels != 2 || out.bitsPerSample != l.bitsPerSample || l.frameBytes() == 0)
            return false;

        // The stereo file is as long as the longer half. With 48000 frames on the left and 47990
        // on the right, only an output of exactly 48000 frames is taken as the pair's own.
        const auto frames = std::max (l.dataBytes() / l.frameBytes(), r.frameBytes() == 0 ? 0 : r.dataBytes() / r.frameBytes());
        return out.description == description && out.dataBytes() == frames * out.frameBytes();
    }

    /** True when output, a finished stereo file, holds the mono half's
        samples as its channel (0 left, 1 right) for the half's whole length. */
    bool stereoFileHoldsHalf (const juce::File& output, const juce::File& half, int channel)
    {
        const auto out = parseWavFile (output);
        const auto part = parseWavFile (half);

        // Samples are compared as raw bytes later, so the sample width must match, and an output
        // whose two data sizes disagree is not accepted as finished.
        if (! out.ok || ! part.ok || out.channels != 2 || part.channels != 1 || out.bitsPerSample != part.bitsPerSample
            || part.frameBytes() == 0 || out.dataSize != out.dataBytes())
            return false;

        const auto sampleBytes = (std::uint64_t) part.frameBytes();
        const auto frames = part.dataBytes() / sampleBytes;

        // The output may be longer than this half, because the other half may have been the longer
        // one, but it must not be shorter.
        if (out.dataBytes() / out.frameBytes() < frames)
            return false;

        juce::FileInputStream mono (half), stereo (output);

        if (! mono.openedOk() || ! stereo.openedOk() || ! mono.setPosition ((juce::int64) part.dataOffset)
            || ! stereo.setPosition ((juce::int64) out.dataOffset))
            return false;

        // Reading in blocks keeps memory small for any length. At 24 bits a block is 12288 bytes
        // of the mono file and 24576 of the stereo file.
        constexpr std::uint64_t framesPerRead = 4096;
        std::vector<char> monoBytes ((size_t) (framesPerRead * sampleBytes)), stereoBytes ((size_t) (framesPerRead * sampleBytes * 2));

        for (std::uint64_t done = 0; done < frames;)
        {
            const auto n = std::min (framesPerRead, frames - done);
            const auto monoWanted = (int) (n * sampleBytes);

            if (mono.read (monoBytes.data(), monoWanted) != monoWanted || stereo.read (stereoBytes.data(), monoWanted * 2) != monoWanted * 2)
                return false;

            // Stereo samples alternate left and right. For frame 5 of the right channel at 3 bytes
            // per sample, mono byte 15 is compared with stereo byte (5 * 2 + 1) * 3 = 33.
            for (std::uint64_t f = 0; f < n; ++f)
                if (std::memcmp (&monoBytes[(size_t) (f * sampleBytes)], &stereoBytes[(size_t) ((f * 2 + (std::uint64_t) channel) * sampleBytes)],
                                 (size_t) sampleBytes) != 0)
                    return false;

            done += n;
        }

        return true;
    }

    /** The files in parts that are a half of the row stem by name: its own
        " L"/" R" names first, else any whose name without its track number
        is the row's name and " L" or " R" (the recorder numbers the right
        half one after the left, and a renumbered take moves both). */
    void findHalves (const juce::File& parts, const juce::String& stem, juce::Array<juce::File>& lefts, juce::Array<juce::File>& rights)
    {
        const auto left = parts.getChildFile (stem + " L.wav");
        const auto right = parts.getChildFile (stem + " R.wav");

        // Exact names win only as a complete pair; with one of them missing, the search by name
        // below takes over and can find that same file again.
        if (isRegularFile (left) && isRegularFile (right))
        {
            lefts.add (left);
            rights.add (right);
            return;
        }

        // For the stem "03 Vox" the wanted name is "Vox", so "03 Vox L.wav" and "04 Vox R.wav"
        // both match although their numbers differ.
        const auto wanted = stripTrackNumber (stem);

        for (const auto& entry : juce::RangedDirectoryIterator (parts, false, "*", juce::File::findFiles))
        {
            const auto file = entry.getFile();

            if (! isRegularFile (file) || ! file.hasFileExtension ("wav"))
                continue;

            const auto name = stripTrackNumber (file.getFileNameWithoutExtension());

            if (name == wanted + " L")
                lefts.add (file);
            else if (name == wanted + " R")
                rights.add (file);
        }
    }

    /** Finds the halves of a current-form stereo row in ".parts". */
    bool findCurrentParts (const juce::File& parts, const juce::String& stem, juce::File& left, juce::File& right)
    {
        juce::Array<juce::File> lefts, rights;
        findHalves (parts, stem, lefts, rights);

        // Exactly one candidate per side is required. Two tracks both called "Vox" give two lefts
        // and two rights when the exact names are missing, and guessing could join the wrong
        // halves. left and right are set only on success.
        if (lefts.size() != 1 || rights.size() != 1)
            return false;

        left = lefts.getFirst();
        right = rights.getFirst();
        return true;
    }

    /** A run cut short between deleting a pair's two halves leaves one half
        whose stereo file was made: it goes once the stereo file is found to
        hold it sample for sample, and is kept otherwise. The half is found
        by the same names as the pair, so a right half numbered after the
        left one is found too. */
    void removeLeftoverHalf (const juce::File& parts, const juce::String& stem, const juce::File& output)
    {
        juce::Array<juce::File> lefts, rights;
        findHalves (parts, stem, lefts, rights);

        // Acts only when one side has a single file and the other has none; a complete or
        // ambiguous set is left alone.
        if (lefts.size() == 1 && rights.isEmpty() && stereoFileHoldsHalf (output, lefts.getFirst(), 0))
            deleteRegularFile (lefts.getFirst());
        else if (rights.size() == 1 && lefts.isEmpty() && stereoFileHoldsHalf (output, rights.getFirst(), 1))
            deleteRegularFile (rights.getFirst());
    }

    juce::String problemsText (const juce::StringArray& problems)
    {
        if (problems.isEmpty())
            return {};

        return "Some stereo files could not be made, so their left and right files are kept:\n" + problems.joinIntoString ("\n");
    }

} // namespace

// Drops leading digits only when a space follows, and just that one space: "03 Vox" becomes "Vox",
// while "808" and "2nd Gtr" stay as they are.
juce::String stripTrackNumber (const juce::String& text)
{
    int digits = 0;

    while (digits < text.length() && juce::CharacterFunctions::isDigit (text[digits]))
        ++digits;

    if (digits > 0 && text[digits] == ' ')
        return text.substring (digits + 1);

    return text;
}

// "Vox L" with the suffix " L" becomes "Vox"; text without the suffix comes back unchanged.
juce::String stripSuffix (const juce::String& text, const juce::String& suffix)
{
    return suffix.isNotEmpty() && text.endsWith (suffix) ? text.dropLastCharacters (suffix.length()) : text;
}

// Names from the tracks file are joined to the take folder and then read, replaced or deleted, so
// separators and dot names that could lead out of it are refused. More than four characters are
// required so that something is left once callers drop ".wav".
bool isPlainWavFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\") && ! name.containsChar (0)
        && name.endsWithIgnoreCase (".wav") && name.length() > 4;
}

// Halves are only read here; deleting them is up to the caller, and only after true. Until the
// rename, a failure leaves whatever stood at outputPath untouched and removes the temporary file.
bool interleaveStereoFile (const juce::File& leftPath, const juce::File& rightPath, const juce::File& outputPath,
                           const juce::String& description, const std::vector<RecorderMarker>& markers,
                           juce::String& error, const std::atomic<bool>* cancel, std::atomic<double>* progress)
{
    const auto left = parseWavFile (leftPath);
    const auto right = parseWavFile (rightPath);

    if (! left.ok || ! right.ok)
    {
        error = "cannot read " + (left.ok ? rightPath : leftPath).getFileName();
        return false;
    }

    // Buffers and frames are sized from these headers: only the recorder's
    // own formats are believed.
    if (! isRecorderFormat (left) || ! isRecorderFormat (right))
    {
        error = isRecorderFormat (left) ? unsupportedFormatText (rightPath, right) : unsupportedFormatText (leftPath, left);
        return false;
    }

    // Only the left half is asked for hasReserve, because the output's header is made from the
    // left half's bytes.
    if (left.channels != 1 || right.channels != 1 || left.sampleRate != right.sampleRate
        || left.bitsPerSample != right.bitsPerSample || left.formatTag != right.formatTag || ! left.hasReserve)
    {
        error = leftPath.getFileName() + " and " + rightPath.getFileName() + " do not match";
        return false;
    }

    // For 24-bit halves a sample has 3 bytes and a stereo frame 6. With 144000 data bytes on the
    // left and 141000 on the right, the halves have 48000 and 47000 frames, total is 48000 and the
    // output must hold 288000 data bytes.
    const std::uint32_t bytesPerSample = left.bitsPerSample / 8u;
    const std::uint32_t frameBytes = 2 * bytesPerSample;
    const auto leftFrames = left.dataBytes() / bytesPerSample;
    const auto rightFrames = right.dataBytes() / bytesPerSample;
    const auto total = std::max (leftFrames, rightFrames);

    std::vector<std::uint8_t> header;

    if (! readWavHeaderBytes (leftPath, left, header, error))
        return false;

    if (! setStereoFormat (header))
    {
        error = "no fmt chunk in " + leftPath.getFileName();
        return false;
    }

    // The header edits must not change its length: the samples are written right behind it, and
    // the sizes are later updated with left.dataOffset as the start of the data.
    setHeaderDescription (header, description);

    // A sibling of the output, so the rename stays within one folder; makeStereoFiles sweeps up
    // "*.part" files that an interrupted run left in the take folder.
    const auto temporary = outputPath.getSiblingFile (outputPath.getFileName() + ".part");
    juce::String openError;
    auto l = FileOpener::system().open (leftPath, RawFile::Mode::read, openError);
    auto r = FileOpener::system().open (rightPath, RawFile::Mode::read, openError);
    auto out = FileOpener::system().open (temporary, RawFile::Mode::createReadWrite, openError);

    if (l == nullptr || r == nullptr || out == nullptr)
    {
        error = "cannot open the files";

        // Opening for writing may have created the temporary file even though a half could not be
        // opened, so it has to be closed and removed here.
        if (out != nullptr)
        {
            out->close();
            temporary.deleteFile();
        }

        return false;
    }

    // From here on an empty error means that all went well so far, and each later step runs only
    // while it is empty.
    error.clear();

    if (out->write (header.data(), header.size()) != header.size() || ! l->seek (left.dataOffset) || ! r->seek (right.dataOffset))
        error = "cannot write " + temporary.getFileName();

    if (error.isEmpty())
    {
        std::uint64_t done = 0;
        // Both frame counts are passed beside total because one half may be shorter. An empty pair
        // reports full progress instead of dividing by zero.
        const auto copied = copyPartFrames (*l, r.get(), *out, 0, total, leftFrames, rightFrames, bytesPerSample, done, cancel,
                                            [&] { setProgress (progress, total == 0 ? 1.0 : (double) done / (double) total); });

        // makeStereoFiles compares with this exact word to tell a cancel from a problem; changing
        // it here alone would report each cancel as a failure.
        if (copied == CopyResult::cancelled)
            error = "stopped";
        else if (copied == CopyResult::writeFailed)
            error = "the disk is full or cannot be written";
    }

    // The sizes go into the header after the samples, and the data is synced before the rename, so
    // the final name is not given to a file whose contents are still on their way to the disk.
    if (error.isEmpty() && (! updateRf64Header (*out, left.dataOffset, total * frameBytes, frameBytes, true) || ! out->flush() || ! out->sync()))
        error = "cannot finish " + temporary.getFileName();

    // Closed on failure too, before the file is deleted or read again; a late write error can show
    // up only in the result of the close.
    const bool closed = out->close();

    if (error.isEmpty() && ! closed)
        error = "cannot finish " + temporary.getFileName();

    if (error.isNotEmpty())
    {
        temporary.deleteFile();
        return false;
    }

    // Read back from the file itself, while a bad result can still be thrown away without having
    // replaced anything.
    const auto check = parseWavFile (temporary);

    if (! check.ok || check.channels != 2 || check.dataBytes() != total * frameBytes)
    {
        temporary.deleteFile();
        error = "the stereo file did not check out";
        return false;
    }

    juce::String renameError;

    if (! tarvik::platform::renameReplacing (temporary, outputPath, renameError))
    {
        temporary.deleteFile();
        error = "cannot name " + outputPath.getFileName();
        return false;
    }

    // Markers are added after the rename and a failure to add them is ignored: it costs the
    // markers, not the recording, as long as the check below still finds all the samples.
    if (! markers.empty())
    {
        juce::String ignored;
        repairWavFile (outputPath, markers, ignored);
    }

    // Checked once more as it now stands, since the parts go on this answer.
    const auto final = parseWavFile (outputPath);

    if (! final.ok || final.channels != 2 || final.dataBytes() != total * frameBytes || final.dataSize != total * frameBytes)
    {
        error = "the stereo file did not check out";
        return false;
    }

    setProgress (progress, 1.0);
    return true;
}

// Work is done pair by pair, so a failed pair does not hold up the others. error comes back empty
// when there is nothing to tell, which includes a cancelled run.
void makeStereoFiles (const juce::File& takeFolder, const std::vector<RecorderMarker>& markers, juce::String& error,
                      const std::atomic<bool>* cancel, std::atomic<double>* progress)
{
    error.clear();
    const auto tracksFile = takeFolder.getChildFile (tracksFileName);
    juce::StringArray comments;
    auto rows = readTracksFile (tracksFile, comments);

    for (const auto& entry : juce::RangedDirectoryIterator (takeFolder, false, "*.part", juce::File::findFiles))
        deleteRegularFile (entry.getFile());

    juce::StringArray problems;
    const auto partsFolder = takeFolder.getChildFile (".parts");
    bool stopped = false;

    // Current form: one "stereo" row, its halves in ".parts".
    for (const auto& row : rows)
    {
        if (row.stereo != "stereo")
            continue;

        if (! isPlainWavFileName (row.file))
        {
            problems.add (row.name + ": the tracks file names no plain .wav file of this take");
            continue;
        }

        juce::File left, right;

        // Without the folder there are no halves left to join, so the row counts as done.
        if (! partsFolder.isDirectory())
            continue;

        // No clear pair usually means that the row was finished earlier; what may remain is a
        // single half from a run that ended between the two deletes.
        if (! findCurrentParts (partsFolder, row.file.dropLastCharacters (4), left, right))
        {
            removeLeftoverHalf (partsFolder, row.file.dropLastCharacters (4), takeFolder.getChildFile (row.file));
            continue;
        }

        if (cancelled (cancel))
        {
            stopped = true;
            break;
        }

        juce::String pairError;

        // Here progress runs from 0 to 1 anew for each pair, whereas the older layout counts bytes
        // over all its pairs.
        if (interleaveStereoFile (left, right, takeFolder.getChildFile (row.file), row.name, markers, pairError, cancel, progress))
        {
            deleteRegularFile (left);
            deleteRegularFile (right);
        }
        else if (pairError != "stopped")
        {
            problems.add (row.name + ": " + pairError);
        }
        else
        {
            stopped = true;
            break;
        }
    }

    if (partsFolder.isDirectory() && ! partsFolder.isSymbolicLink()
        && partsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        partsFolder.deleteFile(); // removes an empty folder only

    // Older form: consecutive "L" and "R" rows whose files lie in the take folder.
    std::vector<size_t> pairs;
    std::int64_t need = 0;

    // Writing k + 1 < size instead of subtracting keeps an empty list from wrapping around. After
    // a cancel no pairs are gathered, and the function ends below with the problems found so far.
    for (size_t k = 0; ! stopped && k + 1 < rows.size(); ++k)
    {
        if (rows[k].stereo != "L" || rows[k + 1].stereo != "R")
            continue;

        if (! isPlainWavFileName (rows[k].file) || ! isPlainWavFileName (rows[k + 1].file))
        {
            problems.add (stripSuffix (rows[k].name, " L") + ": the tracks file names no plain .wav file of this take");
            continue;
        }

        const auto left = takeFolder.getChildFile (rows[k].file);

        if (isRegularFile (left) && isRegularFile (takeFolder.getChildFile (rows[k + 1].file)))
        {
            pairs.push_back (k);
            // The halves stay until their stereo file is complete, so room for both channels is
            // needed: a left file of 100 MB adds 200 MB.
            need += 2 * left.getSize();
        }
    }

    if (pairs.empty())
    {
        error = problemsText (problems);
        return;
    }

    const auto freeSpace = tarvik::platform::freeDiskSpace (takeFolder);

    // A negative answer means that the free space is unknown, and the work then goes ahead.
    if (freeSpace >= 0 && freeSpace < need + spareBytes)
    {
        error = "Not enough free disk space to make the stereo files: the left and right files are kept as they are.";
        return;
    }

    // Right rows are only marked, not erased, because pairs holds indices into rows that must stay
    // valid until the loop ends.
    std::vector<bool> dropped (rows.size(), false);
    std::int64_t bytesDone = 0;
    bool madeAny = false;

    for (const auto k : pairs)
    {
        if (cancelled (cancel))
            break;

        const auto left = takeFolder.getChildFile (rows[k].file);
        const auto right = takeFolder.getChildFile (rows[k + 1].file);
        const auto stem = left.getFileNameWithoutExtension();
        // "Vox L.wav" gives "Vox.wav"; a left file without that ending, such as "Vox left.wav",
        // gives "Vox left stereo.wav".
        const auto outputName = (stem.endsWith (" L") ? stem.dropLastCharacters (2) : stem + " stereo") + ".wav";
        const auto output = takeFolder.getChildFile (outputName);
        const auto description = stripSuffix (rows[k].name, " L");
        // Taken now because the left file is gone by the time the progress is counted.
        const auto leftSize = left.getSize();

        // The older form names its output itself; a file of that name that
        // is not this pair's own (a mono track called "Vox", say) stays.
        bool namedInTracks = false;

        // Looks for another live row that uses the output's name; the pair's own two rows and rows
        // already merged do not count.
        for (size_t i = 0; i < rows.size(); ++i)
            namedInTracks = namedInTracks || (i != k && i != k + 1 && ! dropped[i] && rows[i].file == outputName);

        // An existing file passes only if no other row claims it and it is this pair's own result
        // from an earlier run; it is then made again and replaced.
        if (output.exists() && (namedInTracks || ! isOwnStereoFile (output, left, right, description)))
        {
            problems.add (description + ": " + outputName + " already exists");
            bytesDone += 2 * leftSize;
            setProgress (progress, need == 0 ? 1.0 : (double) bytesDone / (double) need);
            continue;
        }

        juce::String pairError;

        // No progress is handed down, since the pair's own 0 to 1 would overwrite the total over
        // all pairs.
        if (interleaveStereoFile (left, right, output, description, markers, pairError, cancel, nullptr))
        {
            deleteRegularFile (left);
            deleteRegularFile (right);
            madeAny = true;
            // The two rows become one: inputs "3" and "4" turn into "3,4", the name loses its "
            // L", and the right row is marked as dropped.
            rows[k] = { outputName, rows[k].input + "," + rows[k + 1].input, description, "stereo" };
            dropped[k + 1] = true;
        }
        else if (pairError == "stopped")
        {
            // Leaves the loop but not the function: pairs made before the cancel have lost their
            // halves, so their new rows must still be written below.
            break;
        }
        else
        {
            problems.add (description + ": " + pairError);
        }

        bytesDone += 2 * leftSize;
        setProgress (progress, need == 0 ? 1.0 : (double) bytesDone / (double) need);
    }

    // Rewritten only after a success, so that a run which made nothing leaves the tracks file
    // untouched.
    if (madeAny)
    {
        std::vector<TrackRow> kept;

        for (size_t i = 0; i < rows.size(); ++i)
            if (! dropped[i])
                kept.push_back (rows[i]);

        writeTracksFile (tracksFile, comments, kept);
    }

    error = problemsText (problems);
}

} // namespace orvel
