#include "platform/PrivateRuntimeFolder.h"
#include "platform/SharedMemoryFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvik
{
namespace
{
int modeOf (const juce::File& file)
{
    struct stat info {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}

TEST (PrivateRuntimeFolder, isAClosedFolderBelowTheRuntimeFolder)
{
    test::ScopedTempFolder runtime;
    test::ScopedEnvironment environment ("XDG_RUNTIME_DIR", runtime.get().getFullPathName());
    juce::String error;
    const auto folder = platform::privateRuntimeFolder (error);

    ASSERT_EQ (folder, runtime.file ("orvel-rack")) << error;
    EXPECT_EQ (modeOf (folder), 0700);
}

TEST (PrivateRuntimeFolder, refusesAFolderOthersCanEnterOrALinkInItsPlace)
{
    test::ScopedTempFolder runtime, elsewhere;
    test::ScopedEnvironment environment ("XDG_RUNTIME_DIR", runtime.get().getFullPathName());
    juce::String error;

    ASSERT_EQ (::mkdir (runtime.file ("orvel-rack").getFullPathName().toRawUTF8(), 0755), 0);
    ::chmod (runtime.file ("orvel-rack").getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (platform::privateRuntimeFolder (error), juce::File());
    EXPECT_TRUE (error.contains ("not a private folder")) << error;

    ASSERT_TRUE (runtime.file ("orvel-rack").deleteRecursively());
    ASSERT_EQ (::symlink (elsewhere.get().getFullPathName().toRawUTF8(), runtime.file ("orvel-rack").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (platform::privateRuntimeFolder (error), juce::File());
}

TEST (PrivateRuntimeFolder, staleFilesGoAndFilesOfLivingProcessesStay)
{
    test::ScopedTempFolder folder;
    juce::String error;
    auto living = platform::SharedMemoryFile::create (folder.file ("tarvik-living.shm"), 64, error);
    ASSERT_NE (living, nullptr) << error;
    ASSERT_TRUE (folder.file ("tarvik-dead.shm").replaceWithText ("left by a crash"));
    ASSERT_TRUE (folder.file ("tvdead.event").replaceWithText ("left by a crash"));
    ASSERT_TRUE (folder.file ("other.txt").replaceWithText ("not ours"));

    // Left an hour ago: well past any age limit, whatever the clocks' grain.
    const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    for (const auto* name : { "tarvik-living.shm", "tarvik-dead.shm", "tvdead.event", "other.txt" })
        ASSERT_TRUE (folder.file (name).setLastModificationTime (anHourAgo)) << name;

    EXPECT_EQ (platform::removeStaleRuntimeFiles (folder.get(), { "tarvik-*.shm", "tv*.event" }, 60), 2);
    EXPECT_TRUE (folder.file ("tarvik-living.shm").existsAsFile());
    EXPECT_TRUE (folder.file ("other.txt").existsAsFile());
    EXPECT_FALSE (folder.file ("tarvik-dead.shm").exists());

    // A young leftover may still be waiting for its owner's lock.
    ASSERT_TRUE (folder.file ("tarvik-young.shm").replaceWithText ("just made"));
    EXPECT_EQ (platform::removeStaleRuntimeFiles (folder.get(), { "tarvik-*.shm" }, 60), 0);
}

} // namespace
} // namespace tarvik
