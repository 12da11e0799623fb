#include "TelemetryFixture.h"

#include "telemetry/CrashReporter.h"

namespace orvel::telemetry::test
{
namespace
{
using ConsentFile = TelemetryFixture;

const juce::StringArray freshKeys { "v", "usage", "crash", "askedAt", "deviceId", "policyVersion" };

bool looksLikeIsoTime (const juce::String& text)
{
    return text.length() == 20 && text[4] == '-' && text[10] == 'T' && text.endsWithChar ('Z');
}

TEST_F (ConsentFile, aMissingFileReadsAsNeverAskedAndLeavesSharingOff)
{
    const auto consent = refreshConsentFlags();
    EXPECT_FALSE (consent.asked);
    EXPECT_FALSE (consent.usage);
    EXPECT_FALSE (consent.crash);
    EXPECT_EQ (consent.policyVersion, 0);
    EXPECT_TRUE (consent.deviceId.isEmpty());
    EXPECT_FALSE (isUsageSharingOn());
    EXPECT_FALSE (CrashReporter::isEnabled());
}

TEST_F (ConsentFile, storedAnswersSetBothFlagsAndMissingKeysTakeTheDefaults)
{
    writeFile ("privacy.json", R"({"usage": true, "crash": 1, "deviceId": "abc"})");
    const auto consent = refreshConsentFlags();
    EXPECT_TRUE (consent.asked);
    EXPECT_TRUE (consent.usage);
    EXPECT_TRUE (consent.crash);
    EXPECT_EQ (consent.deviceId, "abc");
    EXPECT_TRUE (consent.askedAt.isEmpty());
    EXPECT_EQ (consent.policyVersion, 0);
    EXPECT_TRUE (isUsageSharingOn());
    EXPECT_TRUE (CrashReporter::isEnabled());
}

class BrokenConsentFile : public TelemetryFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P (BrokenConsentFile, readsAsNotAskedAndIsReplacedByAFreshObject)
{
    writeFile ("privacy.json", GetParam());
    EXPECT_FALSE (readConsent().asked);

    EXPECT_TRUE (setConsent (true, false));
    const auto stored = parseFile (consentFile());
    EXPECT_EQ (keysOf (stored), freshKeys);
    EXPECT_EQ (static_cast<int> (stored["v"]), 1);
    EXPECT_TRUE (static_cast<bool> (stored["usage"]));
    EXPECT_FALSE (static_cast<bool> (stored["crash"]));
    EXPECT_EQ (static_cast<int> (stored["policyVersion"]), 1);
    EXPECT_TRUE (readConsent().asked);
}

INSTANTIATE_TEST_SUITE_P (Contents, BrokenConsentFile,
                          ::testing::Values ("[]", "not json at all", "", "{\"usage\": tru", "42"));

TEST_F (ConsentFile, aFolderInPlaceOfTheFileReadsAsNotAskedAndTheWriteFails)
{
    consentFile().getChildFile ("inside.txt").create();
    EXPECT_FALSE (readConsent().asked);
    EXPECT_FALSE (setConsent (true, true));
    EXPECT_TRUE (isUsageSharingOn()) << "the flags follow the answer even when the file could not be written";
}

TEST_F (ConsentFile, anotherProductsKeysKeepTheirValuesAndPlaces)
{
    writeFile ("privacy.json", "{\"otherApp\": {\"theme\": 3}, \"usage\": false, \"zeta\": \"kept\"}");
    ASSERT_TRUE (setConsent (true, true));

    const auto stored = parseFile (consentFile());
    EXPECT_EQ (keysOf (stored), juce::StringArray ({ "otherApp", "usage", "zeta", "v", "crash", "askedAt", "deviceId", "policyVersion" }));
    EXPECT_EQ (static_cast<int> (stored["otherApp"]["theme"]), 3);
    EXPECT_EQ (stored["zeta"].toString(), "kept");
    EXPECT_TRUE (static_cast<bool> (stored["usage"]));
}

TEST_F (ConsentFile, isWrittenInMultiLineFormWithCrLfLineEnds)
{
    ASSERT_TRUE (setConsent (true, true));
    const auto text = consentFile().loadFileAsString();

    EXPECT_TRUE (text.endsWith ("}\r\n"));
    EXPECT_GT (text.indexOf ("\r\n"), 0) << "multi-line form";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "no bare line feed";
    EXPECT_EQ (text.indexOfChar ('\r'), text.indexOf ("\r\n"));
}

TEST_F (ConsentFile, bothOffOnAComputerThatNeverAnsweredDeletesEveryProductsFilesAndEmptyFolders)
{
    writeFile ("telemetry/queue-orvel-rack.jsonl", "{}\n");
    writeFile ("telemetry/queue-other-app.jsonl", "{}\n");
    writeFile ("telemetry/session-orvel-rack.json", "{}");
    writeFile ("telemetry/session-other-app.json", "{}");
    writeFile ("telemetry/sent-orvel-rack.txt", "100");
    writeFile ("telemetry/sent-other-app.txt", "100");
    writeFile ("telemetry/crashes/crash-orvel-rack-1-2.json", "{}");
    writeFile ("telemetry/crashes/crash-orvel-rack-1-3.part", "{");
    writeFile ("telemetry/crashes/approved/crash-other-app-1-2.json", "{}");

    EXPECT_TRUE (setConsent (false, false));

    const auto stored = parseFile (consentFile());
    EXPECT_EQ (keysOf (stored), juce::StringArray ({ "v", "usage", "crash", "askedAt", "policyVersion" }));
    EXPECT_TRUE (looksLikeIsoTime (stored["askedAt"].toString())) << stored["askedAt"].toString();
    EXPECT_FALSE (usageFolder().exists()) << "every file went, so the empty folders went too";
    EXPECT_TRUE (readConsent().asked) << "both answers off still counts as asked";
    EXPECT_FALSE (isUsageSharingOn());
    EXPECT_FALSE (CrashReporter::isEnabled());
}

TEST_F (ConsentFile, aFolderThatStillHoldsForeignFilesIsKept)
{
    writeFile ("telemetry/notes.txt", "another product's file");
    writeFile ("telemetry/queue-orvel-rack.jsonl", "{}\n");
    setConsent (false, false);
    EXPECT_TRUE (usageFolder().getChildFile ("notes.txt").existsAsFile());
    EXPECT_FALSE (queueFile (product).exists());
}

TEST_F (ConsentFile, usageOnAfterBothOffCreatesADeviceIdAndKeepsCrashRecords)
{
    ASSERT_TRUE (setConsent (false, false));
    EXPECT_TRUE (readConsent().deviceId.isEmpty());

    const auto record = writeFile ("telemetry/crashes/crash-orvel-rack-5-6.json", "{}");
    ASSERT_TRUE (setConsent (true, false));

    const auto deviceId = readConsent().deviceId;
    EXPECT_EQ (deviceId.length(), 36);
    EXPECT_EQ (deviceId, deviceId.toLowerCase());
    EXPECT_EQ (deviceId.substring (14, 15), "4") << "a version 4 UUID";
    EXPECT_TRUE (record.existsAsFile()) << "crash reports were already off and the consent already asked";
}

TEST_F (ConsentFile, turningUsageOffWhileCrashStaysOnKeepsStampsAndCrashRecords)
{
    ASSERT_TRUE (setConsent (true, true));
    const auto deviceId = readConsent().deviceId;
    const auto queue = writeFile ("telemetry/queue-orvel-rack.jsonl", "{}\n");
    const auto session = writeFile ("telemetry/session-orvel-rack.json", "{}");
    const auto stamp = writeFile ("telemetry/sent-orvel-rack.txt", "100");
    const auto record = writeFile ("telemetry/crashes/crash-orvel-rack-5-6.json", "{}");

    ASSERT_TRUE (setConsent (false, true));
    EXPECT_FALSE (queue.exists());
    EXPECT_FALSE (session.exists());
    EXPECT_TRUE (stamp.existsAsFile());
    EXPECT_TRUE (record.existsAsFile());
    EXPECT_EQ (readConsent().deviceId, deviceId) << "the device id stays once made";
}

TEST_F (ConsentFile, turningCrashReportsOffDeletesWaitingAndApprovedRecords)
{
    ASSERT_TRUE (setConsent (true, true));
    const auto waiting = writeFile ("telemetry/crashes/crash-orvel-rack-5-6.json", "{}");
    const auto part = writeFile ("telemetry/crashes/crash-orvel-rack-5-7.part", "{");
    const auto approved = writeFile ("telemetry/crashes/approved/crash-orvel-rack-5-8.json", "{}");
    const auto queue = writeFile ("telemetry/queue-orvel-rack.jsonl", "{}\n");

    ASSERT_TRUE (setConsent (true, false));
    EXPECT_FALSE (waiting.exists());
    EXPECT_FALSE (part.exists());
    EXPECT_FALSE (approved.exists());
    EXPECT_TRUE (queue.existsAsFile());
}

TEST_F (ConsentFile, writeConsentKeepsAStoredAnswerTimeAndAddsNoDeviceIdUnlessAsked)
{
    writeFile ("privacy.json", R"({"askedAt": "2020-01-02T03:04:05Z", "usage": true})");
    {
        std::lock_guard<std::mutex> lock (telemetryFileLock());
        ASSERT_TRUE (writeConsent (false, true, true, false));
    }
    auto consent = readConsent();
    EXPECT_EQ (consent.askedAt, "2020-01-02T03:04:05Z");
    EXPECT_TRUE (consent.deviceId.isEmpty());
    EXPECT_FALSE (consent.usage);
    EXPECT_TRUE (consent.crash);

    {
        std::lock_guard<std::mutex> lock (telemetryFileLock());
        ASSERT_TRUE (writeConsent (false, true, false, true));
    }
    consent = readConsent();
    EXPECT_NE (consent.askedAt, "2020-01-02T03:04:05Z");
    EXPECT_TRUE (looksLikeIsoTime (consent.askedAt));
    EXPECT_EQ (consent.deviceId.length(), 36);
}

TEST (ConsentTimes, areFormattedInUtc)
{
    EXPECT_EQ (isoTimeUtc (1772388299), "2026-03-01T18:04:59Z");
    EXPECT_EQ (isoTimeUtc (0), "1970-01-01T00:00:00Z");
}

TEST (ConsentDeviceIds, areRandomVersion4Uuids)
{
    const auto a = makeDeviceId(), b = makeDeviceId();
    EXPECT_NE (a, b);
    EXPECT_EQ (a.length(), 36);
    EXPECT_TRUE (a.containsOnly ("0123456789abcdef-"));
    EXPECT_EQ (a[14], '4');
    EXPECT_TRUE (juce::String ("89ab").containsChar (a[19]));
}

TEST (SupportFolderLocation, followsTheEnvironmentElseTheMakersDataFolder)
{
    tarvik::test::ScopedTempFolder temp;
    {
        tarvik::test::ScopedEnvironment dir ("ORVEL_AUDIO_SUPPORT_DIR", temp.get().getFullPathName());
        EXPECT_EQ (supportFolder(), temp.get());
        EXPECT_EQ (queueFile ("orvel-rack"), temp.file ("telemetry/queue-orvel-rack.jsonl"));
        EXPECT_EQ (approvedFolder(), temp.file ("telemetry/crashes/approved"));
    }
    {
        tarvik::test::ScopedEnvironment dir ("ORVEL_AUDIO_SUPPORT_DIR", "");
        tarvik::test::ScopedEnvironment xdg ("XDG_CONFIG_HOME", temp.get().getFullPathName());
        EXPECT_EQ (supportFolder(), temp.file ("Orvel Audio"));
        EXPECT_EQ (consentFile(), temp.file ("Orvel Audio/privacy.json"));
    }
}

} // namespace
} // namespace orvel::telemetry::test
