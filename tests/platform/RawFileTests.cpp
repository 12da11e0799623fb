#include "platform/FileLimits.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using platform::FileOpener;
using platform::RawFile;

TEST (RawFile, writesReadsSeeksAndTruncatesWithoutBuffering)
{
    test::ScopedTempFolder temp;
    const auto path = temp.file ("f.bin");
    juce::String error;
    auto file = FileOpener::system().open (path, RawFile::Mode::createReadWrite, error);
    ASSERT_NE (file, nullptr) << error;

    ASSERT_EQ (file->write ("abcdef", 6), 6u);
    EXPECT_EQ (path.getSize(), 6) << "the bytes reach the system at once";
    ASSERT_TRUE (file->seek (2));
    ASSERT_EQ (file->write ("XY", 2), 2u);
    ASSERT_TRUE (file->seekToEnd());
    ASSERT_EQ (file->write ("g", 1), 1u);
    EXPECT_EQ (file->length(), 7);

    char back[7] = {};
    ASSERT_TRUE (file->seek (0));
    EXPECT_EQ (file->read (back, 7), 7u);
    EXPECT_EQ (std::string (back, 7), "abXYefg");
    EXPECT_EQ (file->read (back, 7), 0u) << "nothing more at the end";

    // 64-bit positions: a sparse file past 4 GiB.
    ASSERT_TRUE (file->truncate (0x100000010ull));
    EXPECT_EQ (file->length(), (std::int64_t) 0x100000010ull);
    ASSERT_TRUE (file->seek (0x100000008ull));
    EXPECT_EQ (file->write ("z", 1), 1u);
    ASSERT_TRUE (file->truncate (3));
    EXPECT_TRUE (file->sync());
    EXPECT_TRUE (file->close());
    EXPECT_FALSE (file->close()) << "a closed file takes nothing";
    EXPECT_EQ (file->write ("a", 1), 0u);
    EXPECT_EQ (platform::fileLength (path), 3);
}

TEST (RawFile, openFailsWithTheSystemsTextForMissingFilesAndFolders)
{
    test::ScopedTempFolder temp;
    juce::String error;
    EXPECT_EQ (FileOpener::system().open (temp.file ("none"), RawFile::Mode::read, error), nullptr);
    EXPECT_EQ (error, "No such file or directory");
    EXPECT_EQ (FileOpener::system().open (temp.get(), RawFile::Mode::read, error), nullptr);
    EXPECT_EQ (error, "Is a directory");
    EXPECT_EQ (platform::fileLength (temp.get()), -1);
    EXPECT_EQ (platform::fileLength (temp.file ("none")), -1);
}

TEST (RawFile, writeFileReplacingSwapsTheWholeFileOrLeavesTheOldOne)
{
    test::ScopedTempFolder temp;
    const auto target = temp.file ("t.txt");
    const auto part = temp.file ("t.txt.part");
    juce::String error;
    ASSERT_TRUE (platform::writeFileReplacing (target, part, "old", 3, error)) << error;
    ASSERT_TRUE (platform::writeFileReplacing (target, part, "newer", 5, error)) << error;
    EXPECT_EQ (target.loadFileAsString(), "newer");
    EXPECT_FALSE (part.exists());

    const auto inMissingFolder = temp.file ("missing/t.txt");
    EXPECT_FALSE (platform::writeFileReplacing (inMissingFolder, inMissingFolder.withFileExtension ("part"), "x", 1, error));
    EXPECT_FALSE (error.isEmpty());
}

TEST (FileLimits, reportFreeSpaceAndRaiseTheOpenFileLimitWithinTheSystemsBound)
{
    test::ScopedTempFolder temp;
    EXPECT_GT (platform::freeDiskSpace (temp.get()), 0);
    EXPECT_EQ (platform::freeDiskSpace (temp.file ("none/deeper")), -1);

    const auto before = platform::openFileLimit();
    ASSERT_GT (before, 0);
    EXPECT_EQ (platform::raiseOpenFileLimit (before - 1), before) << "never lowered";
    EXPECT_GE (platform::raiseOpenFileLimit (before + 16), before);
}

} // namespace
} // namespace tarvik
