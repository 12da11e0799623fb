/*
 * Checks the queue file that holds one JSON record per line, and the system details that go into a
 * session record. The queue tests append through appendToQueue and read back with readQueueLines,
 * looking at the raw text where line ends matter. They cover the size cap, consent and appends
 * from several threads. The last tests check the country code taken from a locale and the values
 * reported for the running system.
 */
#include "TelemetryFixture.h"

#include "telemetry/SystemInfo.h"
#include "telemetry/UsageQueue.h"

#include <thread>
#include <vector>

namespace orvel::telemetry::test
{
namespace
{
class UsageQueue : public TelemetryFixture
{
protected:
    // appendToQueue drops records while usage sharing is off, so the tests start with it on.
    void SetUp() override { setConsent (true, false); }

    // Makes a record whose single-line JSON is exactly the given number of bytes. It measures the
    // record with one "x" as padding and takes that byte off to get the overhead: if that record
    // has 20 bytes, the overhead is 19 and a size of 1000 needs 981 times "x". The digits of the
    // number are part of the overhead, so bytes must be larger than it.
    static juce::var recordOfSize (int bytes, int number)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("n", number);
        object->setProperty ("pad", juce::String::repeatedString ("x", 1));
        juce::var record (object);
        const auto overhead = juce::JSON::toString (record, true).getNumBytesAsUTF8() - 1;
        // The var shares this object, so the new padding shows in the record that is returned.
        object->setProperty ("pad", juce::String::repeatedString ("x", bytes - static_cast<int> (overhead)));
        return record;
    }

    juce::File file() const { return queueFile (product); }
};

TEST_F (UsageQueue, appendsOneSingleLineRecordALineEndedByALineFeed)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("t", "error");
    object->setProperty ("code", "line\nbreak");
    const juce::var record (object);
    appendToQueue (product, record);
    appendToQueue (product, record);

    const auto text = file().loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\r'));
    // Two records give two line feeds, because the one inside the "code" value is stored escaped.
    EXPECT_EQ (text.retainCharacters ("\n").length(), 2);
    EXPECT_EQ (juce::JSON::parse (readQueueLines (file())[1])["code"].toString(), "line\nbreak");
}

TEST_F (UsageQueue, staysEmptyWhileUsageSharingIsOff)
{
    setConsent (false, true);
    appendToQueue (product, recordOfSize (100, 1));
    EXPECT_FALSE (file().exists());
}

TEST_F (UsageQueue, passingTheCapDropsTheOldestLinesAndRewritesWithCrLf)
{
    constexpr int lineBytes = 1000;     // record bytes; each line also has its end
    juce::String text;

    // 1047 lines of 1001 bytes and two blank ones make 1048049 bytes. One more line of 1001 passes
    // the cap.
    for (int i = 0; i < 1047; ++i)
        text << juce::JSON::toString (recordOfSize (lineBytes, i), true) << "\n";

    text << "\n\n";                     // blank lines go when the file is trimmed
    writeFile ("telemetry/queue-orvel-rack.jsonl", text);
    ASSERT_LT (file().getSize(), queueCapBytes) << "just under the cap";
    ASSERT_GT (file().getSize() + lineBytes + 1, queueCapBytes) << "the new line passes it";

    appendToQueue (product, recordOfSize (lineBytes, 9999));

    const auto lines = readQueueLines (file());
    juce::int64 total = 0;

    // Counts one byte for each line end, although the rewritten old lines end in two.
    for (const auto& line : lines)
        total += static_cast<juce::int64> (line.getNumBytesAsUTF8()) + 1;

    EXPECT_LE (total, queueCapBytes);
    EXPECT_GT (total, queueCapBytes - lineBytes - 1) << "only as many old lines go as needed";
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (lines[lines.size() - 1])["n"]), 9999);
    // The kept old lines are the newest ones. Dropping record 0 is enough here: 1047 lines are
    // left, 1046 of them old, and the first has number 1047 - 1046 = 1.
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (lines[0])["n"]), 1047 - (lines.size() - 1));

    const auto stored = file().loadFileAsString();
    EXPECT_TRUE (stored.endsWith ("}\n"));
    EXPECT_FALSE (stored.contains ("\r\n\r\n")) << "no blank lines";
    EXPECT_EQ (stored.retainCharacters ("\r").length(), lines.size() - 1) << "old lines end in CR LF, the new one in LF";
}

TEST_F (UsageQueue, aRecordLargerThanTheCapEmptiesTheQueueAndIsStillAppended)
{
    appendToQueue (product, recordOfSize (100, 1));
    appendToQueue (product, recordOfSize (static_cast<int> (queueCapBytes) + 10, 2));

    const auto lines = readQueueLines (file());
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (lines[0])["n"]), 2);
}

TEST_F (UsageQueue, recordsQueuedFromManyThreadsAreAllKept)
{
    std::vector<std::thread> threads;

    // t * 100 + i gives each record its own number, such as 100 to 149 for the second thread.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t] { for (int i = 0; i < 50; ++i) appendToQueue (product, recordOfSize (200, t * 100 + i)); });

    for (auto& thread : threads)
        thread.join();

    const auto lines = readQueueLines (file());
    EXPECT_EQ (lines.size(), 200);

    // A line mixed from two writes would not parse to an object, which the count of 200 alone
    // might not show.
    for (const auto& line : lines)
        EXPECT_NE (juce::JSON::parse (line).getDynamicObject(), nullptr) << line.substring (0, 60);
}

TEST (QueueLines, splitOnEitherLineEndAndSkipBlankLines)
{
    tarvik::test::ScopedTempFolder temp;
    const auto file = temp.file ("q.jsonl");
    // A null line end makes JUCE write the text unchanged, so the mixed line ends reach the file.
    // The last line has no end and must still be read.
    file.replaceWithText ("a\r\nb\n\n\r\nc", false, false, nullptr);
    EXPECT_EQ (readQueueLines (file), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_TRUE (readQueueLines (temp.file ("missing.jsonl")).isEmpty());
}

class LocaleCountry : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P (LocaleCountry, isTwoUpperCaseLettersOrEmpty)
{
    EXPECT_EQ (SystemInfo::countryFromLocale (GetParam().first), juce::String (GetParam().second));
}

// Lower case is raised, as in "fr" to "FR". Three letters, a digit or a single letter give an
// empty result.
INSTANTIATE_TEST_SUITE_P (Values, LocaleCountry,
                          ::testing::Values (std::make_pair ("", "US"), std::make_pair ("DE", "DE"),
                                             std::make_pair ("fr", "FR"), std::make_pair ("USA", ""),
                                             std::make_pair ("1A", ""), std::make_pair ("D", "")));

TEST (SystemInfoOfThisComputer, namesLinuxItsVersionAndTheLocalesCountry)
{
    // LC_ALL takes precedence over the other locale variables, so the result does not depend on
    // the computer's own settings.
    tarvik::test::ScopedEnvironment all ("LC_ALL", "de_DE.UTF-8");
    const auto info = SystemInfo::current();
    EXPECT_EQ (info.os, "Linux");
    EXPECT_TRUE (info.osVersion.isNotEmpty());
    EXPECT_TRUE (info.osVersion.containsOnly ("0123456789."));
    EXPECT_EQ (info.cpu, "x64");
    EXPECT_EQ (info.country, "DE");
}

} // namespace
} // namespace orvel::telemetry::test
