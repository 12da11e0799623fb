/*
 * Checks the two text files of a take folder, the tracks file and Markers.csv, by comparing what
 * the writers put on disk and reading it back. Hand-made text shows that the readers drop a bad
 * line and go on with the next. Both writers go through a temporary file, so a failed write leaves
 * the old one whole. The last suite puts a pipe, a huge file or a folder under both names and runs
 * the readers on their own thread against a time limit.
 */
#include "RecordingTestSupport.h"
#include "recording/MarkersFile.h"
#include "recording/StereoFiles.h"
#include "recording/TracksFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel
{
namespace
{
TEST (TracksFile, writesTheHeaderLineAndTabSeparatedRowsWithCrLf)
{
    tarvik::test::ScopedTempFolder temp;
    const auto file = temp.file (tracksFileName);
    ASSERT_TRUE (writeTracksFile (file, { tracksFileHeader() },
                                  { { "01 Main.wav", "0,0", "Main", "stereo" }, { "03 Vocal.wav", "1", "Vocal", "" } }));

    // The Vocal row has an empty stereo field, so its line ends after the name without a further
    // tab.
    EXPECT_EQ (file.loadFileAsString(),
               "# Orvel Rack recording: file<TAB>input (1-based, 0 = Main mix; \"3,4\" a stereo file)<TAB>name<TAB>stereo\r\n"
               "01 Main.wav\t0,0\tMain\tstereo\r\n"
               "03 Vocal.wav\t1\tVocal\r\n");
    EXPECT_FALSE (temp.file (juce::String (tracksFileName) + ".part").exists());
}

// Tabs separate fields and line breaks end rows, so each such character in a name is written as
// one blank. CR and LF count separately, which is why "left" and "side" end up two blanks apart.
TEST (TracksFile, namesWithTabsOrLineBreaksStayOnOneRow)
{
    tarvik::test::ScopedTempFolder temp;
    const auto file = temp.file (tracksFileName);
    ASSERT_TRUE (writeTracksFile (file, { tracksFileHeader() }, { { "05 Keys.wav", "5,6", "Keys\tleft\r\nside", "stereo" } }));

    juce::StringArray comments;
    const auto rows = readTracksFile (file, comments);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].name, "Keys left  side");
    EXPECT_EQ (rows[0].stereo, "stereo");
    EXPECT_EQ (comments, juce::StringArray (tracksFileHeader()));
}

// A row needs a tab with something after it; the name and stereo fields may be absent and then
// read as empty. Lines starting with "#" are collected as comments wherever they stand, without
// their line ends.
TEST (TracksFile, readerTakesLfAloneAndSkipsWhatIsNoRow)
{
    tarvik::test::ScopedTempFolder temp;
    const auto file = temp.file (tracksFileName);
    file.replaceWithText ("# first\n\nno tab here\nempty after tab\t\n"
                          "a.wav\t3\r\n"
                          "b.wav\t4\tName\r\n"
                          "Vox L.wav\t3\tVox L\tL\n"
                          "c.wav\t0,0\tMain\tstereo\textra\n"
                          "#second\r\n");

    juce::StringArray comments;
    const auto rows = readTracksFile (file, comments);
    EXPECT_EQ (comments, juce::StringArray ({ "# first", "#second" }));
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].file, "a.wav");
    EXPECT_EQ (rows[0].input, "3");
    EXPECT_EQ (rows[0].name, "");
    EXPECT_EQ (rows[1].name, "Name");
    EXPECT_EQ (rows[1].stereo, "");
    EXPECT_EQ (rows[2].stereo, "L");
    EXPECT_EQ (rows[3].stereo, "stereo\textra") << "the rest of the line is the stereo field";

    // A missing file reads as no rows rather than as an error.
    EXPECT_TRUE (readTracksFile (temp.file ("none.txt"), comments).empty());
}

TEST (TracksFile, rewritingReplacesTheOldFileWhole)
{
    tarvik::test::ScopedTempFolder temp;
    const auto file = temp.file (tracksFileName);
    // With an empty comment list no header is written, so the file holds rows alone.
    ASSERT_TRUE (writeTracksFile (file, {}, { { "a.wav", "1", "A", "" }, { "b.wav", "2", "B", "" } }));
    ASSERT_TRUE (writeTracksFile (file, {}, { { "c.wav", "3", "C", "" } }));
    EXPECT_EQ (file.loadFileAsString(), "c.wav\t3\tC\r\n");

    // A folder in the temporary file's place: the write fails, the old file stays.
    temp.file (juce::String (tracksFileName) + ".part").createDirectory();
    EXPECT_FALSE (writeTracksFile (file, {}, {}));
    EXPECT_EQ (file.loadFileAsString(), "c.wav\t3\tC\r\n");
}

struct TimeCase
{
    // Counted in samples; dividing by the rate gives the seconds.
    std::uint64_t position;
    double rate;
    const char* text;
};

void PrintTo (const TimeCase& c, std::ostream* os) { *os << c.text; }

class TakeTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P (TakeTime, isHoursMinutesSecondsAndTenths)
{
    EXPECT_EQ (formatTakeTime (GetParam().position, GetParam().rate), GetParam().text);
}

// Tenths are cut, not rounded: 4799 samples at 48000 are just under 0.1 s and show ".0", while
// 4800 show ".1". 48000 * 3661 + 24000 samples are 3661.5 s, which is 1:01:01.5. A rate of zero or
// below gives the zero time instead of a division.
INSTANTIATE_TEST_SUITE_P (Cases, TakeTime,
                          ::testing::Values (TimeCase { 0, 48000, "0:00:00.0" }, TimeCase { 48000 * 3661 + 24000, 48000, "1:01:01.5" },
                                             TimeCase { 4799, 48000, "0:00:00.0" }, TimeCase { 4800, 48000, "0:00:00.1" },
                                             TimeCase { 44100ull * 36000, 44100, "10:00:00.0" }, TimeCase { 1000, 0, "0:00:00.0" },
                                             TimeCase { 1000, -1, "0:00:00.0" }));

// The markers are out of time order on purpose: the file keeps the order given and does not sort
// by position. Quotes inside a name are doubled, and the comma in the first name is no separator
// because the name is quoted.
TEST (MarkersFile, roundTripsNamesWithQuotesAndKeepsTheOrder)
{
    tarvik::test::ScopedTempFolder temp;
    const std::vector<RecorderMarker> markers { { 96000, "Say \"hi\", all" }, { 0, "Intro" }, { 48000 * 3661 + 24000, "Late" } };
    ASSERT_TRUE (writeMarkersCsv (temp.get(), markers, 48000));

    // The time column is derived from the position: 96000 samples at 48000 are 2.0 s. Unlike the
    // tracks file, lines end in LF alone.
    EXPECT_EQ (temp.file ("Markers.csv").loadFileAsString(),
               "Marker,Time,Samples\n"
               "\"Say \"\"hi\"\", all\",0:00:02.0,96000\n"
               "\"Intro\",0:00:00.0,0\n"
               "\"Late\",1:01:01.5,175752000\n");

    const auto back = readMarkersCsv (temp.get());
    ASSERT_EQ (back.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (back[i].name, markers[i].name);
        EXPECT_EQ (back[i].position, markers[i].position);
    }
}

TEST (MarkersFile, lineBreaksInANameBecomeBlanksSoEveryMarkerSurvives)
{
    tarvik::test::ScopedTempFolder temp;
    ASSERT_TRUE (writeMarkersCsv (temp.get(), { { 10, "Two\nlines\tand\rtab" }, { 20, "Next" } }, 48000));
    const auto back = readMarkersCsv (temp.get());
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[0].name, "Two lines and tab");
    // The second marker would be lost or misread if the first name had been split over several
    // lines.
    EXPECT_EQ (back[1].position, 20u);
}

// The first line is dropped as the header even though it would read as a marker. Of the rest, only
// lines with a closed quoted name and a whole number at the end count: "12a" and a number too big
// for 64 bits are skipped, while 18446744073709551615, the largest that fits, is kept. The time
// column is not checked, as "ignored" shows.
TEST (MarkersFile, readerSkipsLinesItCannotRead)
{
    tarvik::test::ScopedTempFolder temp;
    temp.file ("Markers.csv").replaceWithText ("\"Header\",0:00:00.0,1\n"
                                               "\"A\",0:00:00.0,5\r\n"
                                               "\"\n"
                                               "B,0:00:00.0,6\n"
                                               "\"no close,0:00:00.0,7\n"
                                               "\"comma, in name\"\n"
                                               "\"bad number\",x,12a\n"
                                               "\"too big\",x,99999999999999999999999\n"
                                               "\"C\",ignored,18446744073709551615\n");
    const auto back = readMarkersCsv (temp.get());
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[0].name, "A");
    EXPECT_EQ (back[0].position, 5u);
    EXPECT_EQ (back[1].name, "C");
    EXPECT_EQ (back[1].position, 18446744073709551615ull);
    // The argument is the take folder, so this also covers a folder that does not exist.
    EXPECT_TRUE (readMarkersCsv (temp.file ("missing")).empty());
}

TEST (MarkersFile, isReplacedThroughATemporaryFile)
{
    tarvik::test::ScopedTempFolder temp;
    ASSERT_TRUE (writeMarkersCsv (temp.get(), { { 1, "A" }, { 2, "B" } }, 48000));
    ASSERT_TRUE (writeMarkersCsv (temp.get(), { { 3, "C" } }, 48000));
    EXPECT_EQ (readMarkersCsv (temp.get()).size(), 1u);
    EXPECT_FALSE (temp.file ("Markers.csv.tmp").exists());

    // A folder under the temporary name keeps the writer from opening its file there, which forces
    // the failure.
    temp.file ("Markers.csv.tmp").createDirectory();
    EXPECT_FALSE (writeMarkersCsv (temp.get(), {}, 48000));
    EXPECT_EQ (readMarkersCsv (temp.get()).size(), 1u) << "a failed write leaves the old file";
}

/** What may stand under a take's text names in place of the file we wrote. */
struct ForeignTextFile
{
    const char* name;
    // Puts the impostor at the given path and returns whether that worked, so a failed setup is
    // not taken for a refusal.
    std::function<bool (const juce::File&)> make;
};

void PrintTo (const ForeignTextFile& c, std::ostream* os) { *os << c.name; }

class TakeTextFileImpostor : public ::testing::TestWithParam<ForeignTextFile> {};

// Opening a pipe for reading waits until someone writes to it, and a huge file would be read into
// memory whole. Both must be turned down before any reading, with empty results and no error text.
TEST_P (TakeTextFileImpostor, isRefusedAtOnceByEveryReader)
{
    tarvik::test::ScopedTempFolder temp;
    const auto markers = temp.file ("Markers.csv"), tracks = temp.file (tracksFileName);
    ASSERT_TRUE (GetParam().make (markers));
    ASSERT_TRUE (GetParam().make (tracks));

    // Each reader runs apart: one that blocked would otherwise hang the test.
    auto reading = std::async (std::launch::async, [&] {
        juce::StringArray comments;
        juce::String error;
        const auto m = readMarkersCsv (temp.get());
        const auto rows = readTracksFile (tracks, comments);
        makeStereoFiles (temp.get(), m, error, nullptr, nullptr);
        return m.empty() && rows.empty() && error.isEmpty();
    });

    // Fixed before the rescue below, so a reader that ends only because it was freed still fails
    // the test.
    const bool finished = reading.wait_for (std::chrono::seconds (5)) == std::future_status::ready;

    // Free a reader stuck on a pipe (again for each pipe it reaches) before failing.
    for (int tries = 0; ! finished && tries < 100; ++tries)
    {
        for (auto& file : { markers, tracks })
        {
            // A non-blocking open for writing succeeds only while a reader has the pipe open or is
            // waiting to open it. That lets the reader's open return, and the close then gives it
            // the end of the file.
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
                ::close (fd);
        }

        // Up to 100 rounds of 50 ms, about 5 seconds, since one reader after another may get
        // stuck.
        if (reading.wait_for (std::chrono::milliseconds (50)) == std::future_status::ready)
            break;
    }

    ASSERT_TRUE (finished) << "a reader waited on " << GetParam().name;
    EXPECT_TRUE (reading.get());
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TakeTextFileImpostor,
    ::testing::Values (
        ForeignTextFile { "Fifo", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        ForeignTextFile { "OneGigabyte",
                          [] (const juce::File& f) {
                              // Sparse: a gigabyte on paper, nothing on the disk.
                              f.replaceWithText ("\"A\",0:00:00.0,1\n");
                              // Extends the file with zero bytes after its one line of text,
                              // without using disk space for them.
                              return ::truncate (f.getFullPathName().toRawUTF8(), 1024ll * 1024 * 1024) == 0;
                          } },
        ForeignTextFile { "Folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace orvel
