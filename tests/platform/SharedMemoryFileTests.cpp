#include "platform/PrivateRuntimeFolder.h"
#include "platform/SharedMemoryFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik
{
namespace
{
constexpr size_t blockSize = 262208;

int modeOf (const juce::File& file)
{
    struct stat info {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}

TEST (SharedMemoryFile, bothSidesSeeOneZeroFilledPrivateMapping)
{
    test::ScopedTempFolder folder;
    juce::String error;
    auto host = platform::SharedMemoryFile::create (folder.file ("tarvik-0123456789.shm"), blockSize, error);
    ASSERT_NE (host, nullptr) << error;
    auto child = platform::SharedMemoryFile::open (host->getFile(), blockSize, error);
    ASSERT_NE (child, nullptr) << error;

    EXPECT_EQ (modeOf (host->getFile()), 0600);
    EXPECT_EQ (host->getFile().getSize(), (juce::int64) blockSize);
    EXPECT_EQ (static_cast<char*> (child->getData())[blockSize - 1], 0);

    static_cast<char*> (host->getData())[1000] = 42;
    EXPECT_EQ (static_cast<char*> (child->getData())[1000], 42);
}

TEST (SharedMemoryFile, neverMakesOverAnExistingFileOrThroughALink)
{
    test::ScopedTempFolder folder;
    juce::String error;
    const auto victim = folder.file ("victim");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    const auto link = folder.file ("tarvik-link.shm");
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (platform::SharedMemoryFile::create (victim, blockSize, error), nullptr);
    EXPECT_EQ (platform::SharedMemoryFile::create (link, blockSize, error), nullptr);
    EXPECT_EQ (platform::SharedMemoryFile::open (link, 4, error), nullptr);
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
}

TEST (SharedMemoryFile, refusesToOpenAFileSmallerThanAsked)
{
    test::ScopedTempFolder folder;
    juce::String error;
    ASSERT_TRUE (folder.file ("small.shm").replaceWithText ("tiny"));

    EXPECT_EQ (platform::SharedMemoryFile::open (folder.file ("small.shm"), blockSize, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

} // namespace
} // namespace tarvik
