#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tarvik::platform
{

/** One open file with no buffering of our own: every write goes straight to
    the operating system, which is what the recorder needs so that a file cut
    short by a crash holds everything written before it. Positions are 64-bit.
    Owned by whoever opened it; one thread at a time. Every call reports
    failure by its result; the last system error is kept as a sentence. */
class RawFile
{
public:
    enum class Mode
    {
        createReadWrite, ///< create or truncate, then read and write
        read,            ///< an existing file, read only
        readWrite        ///< an existing file, read and write, not truncated
    };

    virtual ~RawFile() = default;

    /** Writes all bytes unless the system refuses; returns how many were written. */
    virtual size_t write (const void* data, size_t bytes) = 0;

    /** Reads up to bytes; returns how many were read (0 at the end or on failure). */
    virtual size_t read (void* data, size_t bytes) = 0;

    /** Moves to an absolute position; false when the system refuses. */
    virtual bool seek (std::uint64_t position) = 0;

    /** Moves to the end of the file; false when the system refuses. */
    virtual bool seekToEnd() = 0;

    /** The file's current length, or -1 when it cannot be read. */
    virtual std::int64_t length() = 0;

    /** Hands anything still held in the process to the system (nothing is held
        by the system files; wrappers in tests may hold data). */
    virtual bool flush() = 0;

    /** Forces the file's data to the storage device. */
    virtual bool sync() = 0;

    /** Cuts or extends the file to the length given. */
    virtual bool truncate (std::uint64_t newLength) = 0;

    /** Closes the file; true when the system reported no error. Later calls
        fail. */
    virtual bool close() = 0;

    /** The system's text for the last failure, or empty. */
    virtual juce::String lastError() const = 0;

    /** The system's number of the last failure (an errno value such as
        ENOSPC), or 0 when there was none or it is not known. */
    virtual int lastErrorCode() const { return 0; }
};

/** Opens files. The recorder takes one by reference so that tests can hand it
    files that block, fail or run out of space. The system opener is
    process-wide and stateless; open may be called from any thread. */
class FileOpener
{
public:
    virtual ~FileOpener() = default;

    /** Opens a file in the mode given, or returns null and fills error with
        the system's text. */
    virtual std::unique_ptr<RawFile> open (const juce::File& path, RawFile::Mode mode, juce::String& error) = 0;

    /** The opener of the real file system. */
    static FileOpener& system();
};

/** Renames from over to, replacing a file that is already there in one step
    (readers see either the old or the new file, never none). False with the
    system's text in error when the rename fails. */
bool renameReplacing (const juce::File& from, const juce::File& to, juce::String& error);

/** Writes bytes to temporary, forces them to the device and renames the
    temporary over target, so that target is always either the old or the
    whole new file. On failure the temporary is deleted, target is untouched
    and error holds the system's text. */
bool writeFileReplacing (const juce::File& target, const juce::File& temporary, const void* data, size_t bytes,
                         juce::String& error);

/** The length of a file, or -1 when it cannot be read (no such file, no right). */
std::int64_t fileLength (const juce::File& path);

} // namespace tarvik::platform
