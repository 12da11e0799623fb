#include "platform/RawFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::platform
{
namespace
{
    juce::String systemText (int error)
    {
        return juce::String (std::strerror (error));
    }

    /** A POSIX file descriptor: the descriptor itself is unbuffered, which is
        what an unbuffered C stream is on the platform this design came from. */
    class PosixFile final : public RawFile
    {
    public:
        explicit PosixFile (int descriptor) : fd (descriptor) {}

        ~PosixFile() override
        {
            if (fd >= 0)
                ::close (fd);
        }

        size_t write (const void* data, size_t bytes) override
        {
            if (fd < 0)
                return fail (EBADF), 0;

            auto* from = static_cast<const char*> (data);
            size_t done = 0;

            // A write may be cut short by a signal or a nearly full disk; only a
            // write that moves nothing at all is the end.
            while (done < bytes)
            {
                const auto n = ::write (fd, from + done, bytes - done);

                if (n < 0)
                {
                    if (errno == EINTR)
                        continue;

                    fail (errno);
                    break;
                }

                if (n == 0)
                {
                    fail (ENOSPC);
                    break;
                }

                done += (size_t) n;
            }

            return done;
        }

        size_t read (void* data, size_t bytes) override
        {
            if (fd < 0)
                return fail (EBADF), 0;

            auto* to = static_cast<char*> (data);
            size_t done = 0;

            while (done < bytes)
            {
                const auto n = ::read (fd, to + done, bytes - done);

                if (n < 0)
                {
                    if (errno == EINTR)
                        continue;

                    fail (errno);
                    break;
                }

                if (n == 0)
                    break;

                done += (size_t) n;
            }

            return done;
        }

        bool seek (std::uint64_t position) override
        {
            if (fd < 0 || position > (std::uint64_t) std::numeric_limits<off_t>::max())
                return fail (EINVAL);

            return ::lseek (fd, (off_t) position, SEEK_SET) >= 0 || fail (errno);
        }

        bool seekToEnd() override
        {
            return (fd >= 0 && ::lseek (fd, 0, SEEK_END) >= 0) || fail (fd < 0 ? EBADF : errno);
        }

        std::int64_t length() override
        {
            struct stat info {};

            if (fd < 0 || ::fstat (fd, &info) != 0)
                return fail (fd < 0 ? EBADF : errno), -1;

            return (std::int64_t) info.st_size;
        }

        bool flush() override { return fd >= 0 || fail (EBADF); }

        bool sync() override
        {
            return (fd >= 0 && ::fsync (fd) == 0) || fail (fd < 0 ? EBADF : errno);
        }

        bool truncate (std::uint64_t newLength) override
        {
            if (fd < 0 || newLength > (std::uint64_t) std::numeric_limits<off_t>::max())
                return fail (EINVAL);

            return ::ftruncate (fd, (off_t) newLength) == 0 || fail (errno);
        }

        bool close() override
        {
            if (fd < 0)
                return fail (EBADF);

            const auto result = ::close (fd);
            fd = -1;
            // Linux closes the descriptor even when close reports EINTR.
            return result == 0 || fail (errno);
        }

        juce::String lastError() const override { return error; }
        int lastErrorCode() const override { return errorCode; }

    private:
        bool fail (int code)
        {
            error = systemText (code);
            errorCode = code;
            return false;
        }

        int fd = -1;
        int errorCode = 0;
        juce::String error;
    };

    class SystemOpener final : public FileOpener
    {
    public:
        std::unique_ptr<RawFile> open (const juce::File& path, RawFile::Mode mode, juce::String& error) override
        {
            int flags = O_CLOEXEC;

            switch (mode)
            {
                case RawFile::Mode::createReadWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
                case RawFile::Mode::read:            flags |= O_RDONLY; break;
                case RawFile::Mode::readWrite:       flags |= O_RDWR; break;
            }

            int fd;

            do
                fd = ::open (path.getFullPathName().toRawUTF8(), flags, 0644);
            while (fd < 0 && errno == EINTR);

            if (fd < 0)
            {
                error = systemText (errno);
                return {};
            }

            struct stat info {};

            // A folder opens for reading on Linux; it is no file for anyone here.
            if (::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode))
            {
                ::close (fd);
                error = systemText (EISDIR);
                return {};
            }

            return std::make_unique<PosixFile> (fd);
        }
    };
} // namespace

FileOpener& FileOpener::system()
{
    static SystemOpener opener;
    return opener;
}

bool renameReplacing (const juce::File& from, const juce::File& to, juce::String& error)
{
    if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return true;

    error = systemText (errno);
    return false;
}

bool writeFileReplacing (const juce::File& target, const juce::File& temporary, const void* data, size_t bytes,
                         juce::String& error)
{
    auto file = FileOpener::system().open (temporary, RawFile::Mode::createReadWrite, error);

    if (file == nullptr)
        return false;

    bool ok = file->write (data, bytes) == bytes && file->sync();

    if (! ok)
        error = file->lastError();

    if (! file->close() && ok)
    {
        error = file->lastError();
        ok = false;
    }

    if (ok && renameReplacing (temporary, target, error))
        return true;

    temporary.deleteFile();
    return false;
}

std::int64_t fileLength (const juce::File& path)
{
    struct stat info {};

    if (::stat (path.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return -1;

    return (std::int64_t) info.st_size;
}

} // namespace tarvik::platform
