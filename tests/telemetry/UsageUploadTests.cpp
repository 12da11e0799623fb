/*
 * Checks how queued lines and crash records on disk become one upload body, what marking that
 * batch as sent removes, when an upload falls due and which addresses it may go to. The batch
 * tests write the product's files, call buildTelemetryBatch and pass the filled TelemetryBatch on
 * to markBatchSent, so the lines it holds decide what leaves the queue. The due and address rules
 * are tables of inputs with expected answers.
 */
#include "TelemetryFixture.h"

#include "telemetry/CrashReporter.h"
#include "telemetry/UsageQueue.h"
#include "telemetry/UsageUpload.h"

namespace orvel::telemetry::test
{
namespace
{
class UsageBatch : public TelemetryFixture
{
protected:
    Consent consent;

    void SetUp() override
    {
        // Consent is set before it is read back, because the batches need the deviceId that
        // readConsent returns.
        setConsent (true, true);
        consent = readConsent();
    }

    static juce::String lineOfBytes (int bytes, int number)
    {
        // The padding is what remains after the opening text and the two closing characters: for
        // 100 bytes and number 7, 17 + 81 + 2. The text is ASCII, so characters equal bytes.
        const auto start = "{\"n\": " + juce::String (number) + ", \"pad\": \"";
        return start + juce::String::repeatedString ("x", bytes - start.length() - 2) + "\"}";
    }
};

TEST_F (UsageBatch, takesTheOldestLinesUpToTheBudgetAndMarkingRemovesOnlyThose)
{
    juce::StringArray lines;

    for (int i = 0; i < 5000; ++i)
        lines.add (lineOfBytes (100, i));

    ASSERT_EQ (lines[0].getNumBytesAsUTF8(), 100u);
    writeFile ("telemetry/queue-orvel-rack.jsonl", lines.joinIntoString ("\n") + "\n");

    TelemetryBatch batch;
    ASSERT_TRUE (buildTelemetryBatch (product, consent, batch));

    // The body's fixed part is reckoned as 64 bytes plus the device id, and each 100-byte line as
    // 102. The division rounds down, so a line that would fit only in part stays queued.
    const auto fits = static_cast<int> ((batchBudgetBytes - consent.deviceId.length() - 64) / 102);
    EXPECT_EQ (batch.lines.size(), fits);
    EXPECT_EQ (batch.lines[0], lines[0]);
    EXPECT_EQ (batch.lines[fits - 1], lines[fits - 1]);
    EXPECT_LE (batch.body.getNumBytesAsUTF8(), static_cast<size_t> (batchBudgetBytes));

    markBatchSent (product, batch);
    const auto left = readQueueLines (queueFile (product));
    ASSERT_EQ (left.size(), 5000 - fits);
    EXPECT_EQ (left[0], lines[fits]);
    EXPECT_TRUE (queueFile (product).loadFileAsString().contains ("\r\n")) << "rewritten with CR LF";
}

TEST_F (UsageBatch, aLineThatIsNotJsonTravelsWithoutAnEventAndIsRemovedAfterwards)
{
    // Both lines count as taken although one yields no event; marking therefore empties the queue,
    // and an unreadable line cannot stay at its head.
    writeFile ("telemetry/queue-orvel-rack.jsonl", "not json\n{\"t\": \"error\"}\n");

    TelemetryBatch batch;
    ASSERT_TRUE (buildTelemetryBatch (product, consent, batch));
    EXPECT_EQ (batch.lines.size(), 2);
    EXPECT_EQ (juce::JSON::parse (batch.body)["events"].size(), 1);

    markBatchSent (product, batch);
    EXPECT_FALSE (queueFile (product).exists());
}

TEST_F (UsageBatch, aDamagedCrashRecordIsDeletedAndATooLargeOneWaits)
{
    // Cut off inside a string, so it cannot parse; building the batch is what deletes it, before
    // anything is marked as sent.
    const auto damaged = writeFile ("telemetry/crashes/crash-orvel-rack-1-1.json", "{\"t\":\"crash\",\"stack\":[\"Orv");
    const auto huge = writeFile ("telemetry/crashes/crash-orvel-rack-1-2.json",
                                 "{\"t\": \"crash\", \"pad\": \"" + juce::String::repeatedString ("x", 300000) + "\"}");
    const auto small = writeFile ("telemetry/crashes/crash-orvel-rack-1-3.json", "{\"t\": \"crash\", \"at\": 0}");

    TelemetryBatch batch;
    ASSERT_TRUE (buildTelemetryBatch (product, consent, batch));
    EXPECT_FALSE (damaged.exists());
    EXPECT_TRUE (huge.existsAsFile());
    ASSERT_EQ (batch.crashFiles.size(), 1);
    EXPECT_EQ (batch.crashFiles[0], small) << "a record that does not fit does not stop the scan";
    // An "at" of 0 is the Unix epoch, and finding it at index 0 shows that neither earlier record
    // left an event in the body.
    EXPECT_EQ (juce::JSON::parse (batch.body)["events"][0]["start"].toString(), "1970-01-01T00:00:00Z");
}

TEST_F (UsageBatch, nothingIsBuiltWithoutEventsOrWithoutADeviceId)
{
    TelemetryBatch empty;
    EXPECT_FALSE (buildTelemetryBatch (product, consent, empty));

    writeFile ("telemetry/queue-orvel-rack.jsonl", "{\"t\": \"error\"}\n");
    auto noId = consent;
    noId.deviceId.clear();
    TelemetryBatch batch;
    EXPECT_FALSE (buildTelemetryBatch (product, noId, batch));
    EXPECT_TRUE (batch.body.isEmpty());
}

class StampAge : public TelemetryFixture, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P (StampAge, decidesWhetherAnUploadIsDue)
{
    juce::String stamp (GetParam().first);

    // Ages become times when the test runs: "now-86400" writes the current Unix time less 86400
    // seconds.
    if (stamp.startsWith ("now-"))
        stamp = juce::String (unixTimeNow() - stamp.substring (4).getLargeIntValue());

    if (stamp != "missing")
        writeFile ("telemetry/sent-orvel-rack.txt", stamp);

    EXPECT_EQ (isUploadDue (product), GetParam().second) << stamp;
}

// 86399 and 86400 seconds stand on either side of the one-day limit, and a stamp such as "soon"
// that is no number counts as due.
INSTANTIATE_TEST_SUITE_P (Stamps, StampAge, ::testing::Values (
    std::make_pair ("missing", true), std::make_pair ("0", true), std::make_pair ("", true),
    std::make_pair ("soon", true), std::make_pair ("now-86399", false), std::make_pair ("now-86400", true),
    std::make_pair ("now-10", false), std::make_pair ("now-100000", true)));

class UploadAddress : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P (UploadAddress, isHttpsOrPlainHttpToLoopbackOnly)
{
    EXPECT_EQ (isAllowedUploadAddress (GetParam().first), GetParam().second) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P (Addresses, UploadAddress, ::testing::Values (
    std::make_pair ("https://connect.example/api/?r=", true),
    std::make_pair ("HTTPS://connect.example/", true),
    std::make_pair ("http://127.0.0.1:8080/", true),
    std::make_pair ("http://127.5.6.7/api?r=", true),
    std::make_pair ("http://[::1]:9000/", true),
    std::make_pair ("http://localhost:8080/", false),
    std::make_pair ("http://10.0.0.2/", false),
    std::make_pair ("http://192.168.1.10/", false),
    std::make_pair ("http://127.0.0.1.evil.example/", false),
    std::make_pair ("http://127.0.0.1@evil.example/", false),
    std::make_pair ("http://[::ffff:10.0.0.1]/", false),
    std::make_pair ("ftp://127.0.0.1/", false),
    std::make_pair ("127.0.0.1/", false),
    std::make_pair ("https:///", false),
    std::make_pair ("", false)));

TEST (UploadAddressDefault, isTheEnvironmentElseTheBuiltInHttpsAddress)
{
    {
        tarvik::test::ScopedEnvironment server ("ORVEL_CONNECT_SERVER", "http://127.0.0.1:1/");
        EXPECT_EQ (usageServiceAddress(), "http://127.0.0.1:1/");
    }
    {
        tarvik::test::ScopedEnvironment server ("ORVEL_CONNECT_SERVER", "");
        EXPECT_EQ (usageServiceAddress(), builtInServiceAddress);
        EXPECT_TRUE (usageServiceAddress().startsWith ("https://"));
    }
}

} // namespace
} // namespace orvel::telemetry::test
