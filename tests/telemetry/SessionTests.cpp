/*
 * Checks the life of a usage session: names are counted and errors queued through static calls,
 * the timer writes a running record to a file, and finish or the next start moves that record into
 * the queue. The session is one object for the whole process, so state could pass from test to
 * test; the base fixture ends it after each one. Consent decides at each stage whether data is
 * kept, and several tests change it while a session runs. The timer callback is called directly,
 * so no test waits for a timer.
 */
#include "TelemetryFixture.h"

#include "telemetry/UsageQueue.h"

#include <thread>
#include <vector>

namespace orvel::telemetry::test
{
namespace
{
class UsageSession : public TelemetryFixture
{
protected:
    Session& session = Session::getInstance();

    // Consent is stored before start, so the session begins with the answers the test asked for.
    void startWithConsent (bool usage, bool crash = false)
    {
        setConsent (usage, crash);
        session.start (product, "0.28.0");
    }

    juce::StringArray queued() const { return readQueueLines (queueFile (product)); }

    // Builds a new record on each call, so the counts can be read while the session goes on.
    juce::var features() const { return session.buildSessionRecord()["features"]; }
};

class InvalidName : public UsageSession, public ::testing::WithParamInterface<const char*> {};

TEST_P (InvalidName, changesNothing)
{
    startWithConsent (true);
    Session::countFeature (GetParam());
    Session::reportError (GetParam());
    EXPECT_TRUE (keysOf (features()).isEmpty());
    EXPECT_TRUE (queued().isEmpty());
}

// Apart from the empty name, each value breaks one rule: 41 characters where 40 are allowed, a
// capital, a hyphen, a space, a letter outside a to z, and a line feed at the end.
INSTANTIATE_TEST_SUITE_P (Names, InvalidName,
                          ::testing::Values ("", "a23456789_123456789_123456789_1234567890x", "Scene_go",
                                             "scene-go", "scene go", "scène", "scene_go\n"));

TEST_F (UsageSession, aNameOfFortyCharactersIsCountedAndErrorsAreQueuedAtOnce)
{
    const juce::String longest ("a23456789_123456789_123456789_1234567890");
    ASSERT_EQ (longest.length(), 40);
    startWithConsent (true);

    Session::countFeature (longest);
    EXPECT_EQ (static_cast<int> (features()[juce::Identifier (longest)]), 1);

    Session::reportError ("audio_device_lost");
    // The session is still running here, so the line shows that an error does not wait for finish.
    const auto lines = queued();
    ASSERT_EQ (lines.size(), 1);

    const auto record = juce::JSON::parse (lines[0]);
    EXPECT_EQ (keysOf (record), juce::StringArray ({ "t", "product", "kind", "version", "code", "start" }));
    EXPECT_EQ (record["t"].toString(), "error");
    EXPECT_EQ (record["product"].toString(), product);
    EXPECT_EQ (record["kind"].toString(), "app");
    EXPECT_EQ (record["version"].toString(), "0.28.0");
    EXPECT_EQ (record["code"].toString(), "audio_device_lost");
    EXPECT_TRUE (record["start"].toString().endsWithChar ('Z'));
}

// Crash sharing is on here, which shows that it does not let usage data through.
TEST_F (UsageSession, withSharingOffNothingIsCountedQueuedOrWritten)
{
    startWithConsent (false, true);
    Session::countFeature ("scene_go");
    Session::reportError ("audio_device_lost");
    session.timerCallback();

    EXPECT_TRUE (keysOf (features()).isEmpty());
    EXPECT_FALSE (queueFile (product).exists());
    EXPECT_FALSE (sessionRecordFile (product).exists());
}

TEST_F (UsageSession, callsBeforeStartAndAfterFinishAreDropped)
{
    setConsent (true, false);
    // With the usage flag loaded and on, the missing start is what makes the next two calls drop
    // their names.
    refreshConsentFlags();
    Session::countFeature ("scene_go");
    Session::reportError ("audio_device_lost");
    EXPECT_FALSE (queueFile (product).exists());

    session.start (product, "0.28.0");
    session.finish();
    // finish itself queues the session record, so the later calls are compared with this count and
    // not with zero.
    const auto afterFinish = queued().size();
    Session::countFeature ("scene_go");
    Session::reportError ("audio_device_lost");
    EXPECT_EQ (queued().size(), afterFinish);
}

TEST_F (UsageSession, recordListsFeaturesInNameOrderAndLeavesOutWhatWasNotGiven)
{
    startWithConsent (true);
    Session::countFeature ("scene_go");
    Session::countFeature ("record_start");
    Session::countFeature ("scene_go");

    const auto record = session.buildSessionRecord();
    auto expectedKeys = juce::StringArray ({ "t", "product", "kind", "version", "os", "osVersion", "cpu", "country", "start", "durationSec", "features" });

    // The system version is left out of the record when it is not known, so the expected list
    // follows the record here.
    if (record["osVersion"].isVoid())
        expectedKeys.removeString ("osVersion");

    EXPECT_EQ (keysOf (record), expectedKeys) << "no sample rate or block size was given";
    EXPECT_EQ (record["t"].toString(), "session");
    EXPECT_EQ (record["os"].toString(), "Linux");
    EXPECT_EQ (record["durationSec"].toString(), "0");
    EXPECT_EQ (keysOf (record["features"]), juce::StringArray ({ "record_start", "scene_go" }));
    EXPECT_EQ (static_cast<int> (record["features"]["record_start"]), 1);
    EXPECT_EQ (static_cast<int> (record["features"]["scene_go"]), 2);

    // The rate is cut to a whole number, not rounded: 48000.7 becomes 48000. Comparing it as text
    // also shows that no decimals are stored.
    session.setAudioInfo (48000.7, 256);
    const auto withAudio = session.buildSessionRecord();
    EXPECT_EQ (withAudio["sampleRate"].toString(), "48000");
    EXPECT_EQ (static_cast<int> (withAudio["bufferSize"]), 256);
    // Two places before "start" leaves exactly one key between them.
    EXPECT_EQ (keysOf (withAudio).indexOf ("sampleRate"), keysOf (withAudio).indexOf ("start") - 2);
}

TEST_F (UsageSession, theTimerWritesTheRecordAsOneLineAndFinishQueuesItAndDeletesTheFile)
{
    startWithConsent (true);
    Session::countFeature ("scene_go");
    session.timerCallback();

    const auto file = sessionRecordFile (product);
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (text)["features"]["scene_go"]), 1);

    session.finish();
    EXPECT_FALSE (file.exists());
    const auto lines = queued();
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (juce::JSON::parse (lines[0])["t"].toString(), "session");
}

// The record file has to exist before sharing goes off, or its deletion would prove nothing. The
// test does not call applyConsent, so finish has to notice the changed file by itself.
TEST_F (UsageSession, finishWhileUsageIsOffQueuesNothingButDeletesTheRecordFile)
{
    startWithConsent (true);
    session.timerCallback();
    ASSERT_TRUE (sessionRecordFile (product).existsAsFile());

    // Another product of the maker turns sharing off in the file itself.
    writeFile ("privacy.json", R"({"v": 1, "usage": false, "crash": false, "policyVersion": 1})");
    session.finish();
    EXPECT_FALSE (sessionRecordFile (product).exists());
    EXPECT_TRUE (queued().isEmpty());
}

TEST_F (UsageSession, aRecordLeftByARunThatDiedIsQueuedUnchangedAtTheNextStart)
{
    setConsent (true, false);
    const juce::String left (R"({"t": "session", "product": "orvel-rack", "features": {"scene_go": 7}})");
    writeFile ("telemetry/session-orvel-rack.json", left);

    session.start (product, "0.28.0");
    EXPECT_FALSE (sessionRecordFile (product).exists());
    const auto lines = queued();
    ASSERT_EQ (lines.size(), 1);
    // Both sides are in the single-line form, so spacing may differ from the file but keys, order
    // and values may not. The count of 7 shows that the new session's own data is not mixed in.
    EXPECT_EQ (lines[0], juce::JSON::toString (juce::JSON::parse (left), true));
}

// The pair holds the text of the leftover file and the usage answer. The two damaged texts come
// with usage on, so their content alone causes the drop.
class LeftoverRecordDropped : public UsageSession, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P (LeftoverRecordDropped, isDeletedAndNotQueued)
{
    setConsent (GetParam().second, false);
    writeFile ("telemetry/session-orvel-rack.json", GetParam().first);
    session.start (product, "0.28.0");
    EXPECT_FALSE (sessionRecordFile (product).exists());
    EXPECT_TRUE (queued().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Records, LeftoverRecordDropped,
                          ::testing::Values (std::make_pair ("{\"t\": \"session\"}", false),   // usage off
                                             std::make_pair ("{\"t\": \"sess", true),           // unparsable
                                             std::make_pair ("[1, 2]", true)));                 // not an object

TEST_F (UsageSession, turningUsageOffClearsTheCounts)
{
    startWithConsent (true);
    Session::countFeature ("scene_go");
    setConsent (false, false);
    session.applyConsent();
    // Sharing goes on again because the features are empty while it is off; this way a count that
    // was merely hidden would reappear as 1.
    setConsent (true, false);
    session.applyConsent();
    EXPECT_TRUE (keysOf (features()).isEmpty());
}

TEST_F (UsageSession, countsFromManyThreadsAreAllKept)
{
    startWithConsent (true);
    std::vector<std::thread> threads;

    // All threads raise the same name, so a lost update would show as a total below 4 x 250 =
    // 1000.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([] { for (int i = 0; i < 250; ++i) Session::countFeature ("scene_go"); });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (static_cast<int> (features()["scene_go"]), 1000);
}

} // namespace
} // namespace orvel::telemetry::test
