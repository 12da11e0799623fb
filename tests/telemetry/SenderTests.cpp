// The usage sender against a real local web service (usage_server.py).

#include "TelemetryFixture.h"
#include "UsageServer.h"

#include "telemetry/CrashReporter.h"
#include "telemetry/Sender.h"
#include "telemetry/UsageQueue.h"
#include "telemetry/UsageUpload.h"

#include <memory>
#include <thread>

namespace orvel::telemetry::test
{
namespace
{
constexpr juce::int64 crashTime = 1772388299;   // 2026-03-01T18:04:59Z

// The members are destroyed in reverse order, so the address override ends before the server
// object goes, and both are gone before the base class finishes the session.
class SenderWithServer : public TelemetryFixture
{
protected:
    std::unique_ptr<UsageServer> server;
    std::unique_ptr<tarvik::test::ScopedEnvironment> serviceAddress;

    // ASSERT_TRUE returns from the current function on failure, which is why this helper returns
    // void. The path is appended to the server's address as it stands, so "api/?r=" gives a base
    // address that ends in a query key.
    void startServer (const juce::String& mode, const juce::String& path = {})
    {
        server = std::make_unique<UsageServer> (mode);
        ASSERT_TRUE (server->isRunning()) << "python3 could not start the test server";
        pointSenderAt (server->address() + path);
    }

    void pointSenderAt (const juce::String& address)
    {
        // make_unique would build the new override before the assignment destroyed the old one.
        // Ending the old one first keeps two overrides of the same variable from overlapping.
        serviceAddress.reset();
        serviceAddress = std::make_unique<tarvik::test::ScopedEnvironment> ("ORVEL_CONNECT_SERVER", address);
    }

    // The number is the record's mark: tests read "n" back from the request body to tell which
    // records were sent and in what order.
    static juce::var record (const juce::String& type, int number)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("t", type);
        object->setProperty ("n", number);
        return juce::var (object);
    }

    // The time stands both in the file name and in "at". There is no "start" key, so a test can
    // see that the sender adds it.
    juce::File writeCrashRecord (const juce::String& relativeFolder, int number)
    {
        return writeFile (relativeFolder + "/crash-orvel-rack-" + juce::String (crashTime) + "-" + juce::String (number) + ".json",
                          "{\"t\":\"crash\",\"product\":\"orvel-rack\",\"n\":" + juce::String (number)
                              + ",\"at\":" + juce::String (crashTime) + ",\"stack\":[\"?\"]}\n");
    }

    juce::StringArray queued() const { return readQueueLines (queueFile (product)); }

    static juce::var bodyOf (const juce::var& request) { return juce::JSON::parse (request["body"].toString()); }
};

TEST_F (SenderWithServer, postsCrashRecordsFirstThenTheQueueAndRemovesExactlyWhatWasSent)
{
    startServer ("200");
    setConsent (true, true);
    writeCrashRecord ("telemetry/crashes", 1);
    writeCrashRecord ("telemetry/crashes/approved", 2);
    appendToQueue (product, record ("session", 3));
    appendToQueue (product, record ("error", 4));

    EXPECT_EQ (sendPendingReports (product), 200);

    const auto requests = server->requests();
    ASSERT_EQ (requests.size(), 1);
    const auto& request = requests.getReference (0);
    EXPECT_EQ (request["method"].toString(), "POST");
    EXPECT_EQ (request["target"].toString(), "/telemetry/batch");
    EXPECT_EQ (request["headers"]["content-type"].toString(), "application/json");
    EXPECT_EQ (request["headers"]["accept"].toString(), "application/json");

    const auto body = bodyOf (request);
    EXPECT_EQ (keysOf (body), juce::StringArray ({ "v", "deviceId", "events" }));
    EXPECT_EQ (static_cast<int> (body["v"]), 1);
    EXPECT_EQ (body["deviceId"].toString(), readConsent().deviceId);

    const auto* events = body["events"].getArray();
    ASSERT_NE (events, nullptr);
    ASSERT_EQ (events->size(), 4);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (static_cast<int> ((*events)[i]["n"]), i + 1) << "crash folder, approved folder, then queue order";

    // The sender puts "start" last and derives it from the seconds in "at".
    EXPECT_EQ (keysOf ((*events)[0]).joinIntoString (","), "t,product,n,at,stack,start");
    EXPECT_EQ ((*events)[0]["start"].toString(), "2026-03-01T18:04:59Z");
    EXPECT_TRUE ((*events)[2]["start"].isVoid()) << "queue records go as stored";

    EXPECT_FALSE (queueFile (product).exists());
    EXPECT_TRUE (listCrashReports (product).isEmpty());
    EXPECT_TRUE (listApprovedCrashReports (product).isEmpty());
    EXPECT_NEAR (sentStampFile (product).loadFileAsString().getLargeIntValue(), unixTimeNow(), 5);
    EXPECT_FALSE (sentStampFile (product).loadFileAsString().containsAnyOf ("\r\n"));
    EXPECT_FALSE (isUploadDue (product));
}

// The route is joined to the base address as plain text. Were it placed as a path, it would land
// before the question mark and the key would lose its value.
TEST_F (SenderWithServer, aBaseAddressEndingInAQueryKeyTakesTheRouteAsItsValue)
{
    startServer ("200", "api/?r=");
    setConsent (true, false);
    appendToQueue (product, record ("error", 1));

    EXPECT_EQ (sendPendingReports (product), 200);
    ASSERT_EQ (server->requests().size(), 1);
    EXPECT_EQ (server->requests()[0]["target"].toString(), "/api/?r=telemetry/batch");
}

TEST_F (SenderWithServer, aFailedUploadKeepsEverythingAndWaitsADay)
{
    startServer ("500");
    setConsent (true, true);
    const auto crash = writeCrashRecord ("telemetry/crashes", 1);
    appendToQueue (product, record ("error", 2));

    EXPECT_EQ (sendPendingReports (product), 500);
    EXPECT_TRUE (crash.existsAsFile());
    EXPECT_EQ (queued().size(), 1);
    EXPECT_FALSE (isUploadDue (product)) << "the stamp was written before sending";

    // The second call stops at the stamp and returns -1 without contacting the server, which still
    // has one request. A failed attempt therefore uses up the day just as a good one does.
    EXPECT_EQ (sendPendingReports (product), -1);
    EXPECT_EQ (server->requests().size(), 1);
}

TEST_F (SenderWithServer, noServerAtAllKeepsEverything)
{
    // A loopback port that nobody listens on.
    juce::StreamingSocket probe;
    // Port 0 lets the system pick a free port. The number has to be read before the close, and the
    // close has to come before sending, so that the connection finds no listener.
    ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
    const auto address = "http://127.0.0.1:" + juce::String (probe.getBoundPort()) + "/";
    probe.close();

    pointSenderAt (address);
    setConsent (true, false);
    appendToQueue (product, record ("error", 1));

    EXPECT_NE (sendPendingReports (product), 200);
    EXPECT_EQ (queued().size(), 1);
}

TEST_F (SenderWithServer, aLineQueuedDuringTheUploadStaysInTheQueue)
{
    // The late answer opens a gap between reading the batch from the queue and removing its lines.
    // The third append falls into that gap, because it waits until the request has arrived and its
    // batch is fixed.
    startServer ("delay:1500");
    setConsent (true, false);
    appendToQueue (product, record ("error", 1));
    appendToQueue (product, record ("error", 1));   // a duplicate is matched one for one

    int status = 0;
    std::thread upload ([&status] { status = sendPendingReports (product); });
    ASSERT_TRUE (server->waitForRequests (1));
    appendToQueue (product, record ("error", 1));
    upload.join();

    EXPECT_EQ (status, 200);
    EXPECT_EQ (bodyOf (server->requests()[0])["events"].size(), 2);
    const auto left = queued();
    // Three equal lines, two of them sent: one must be left. Removing by text alone would delete
    // all three.
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0], juce::JSON::toString (record ("error", 1), true));
}

TEST_F (SenderWithServer, withBothAnswersOffOnlyAnApprovedCrashRecordIsSent)
{
    startServer ("200");
    setConsent (false, false);
    writeCrashRecord ("telemetry/crashes", 1);
    // Approval covers the records present at this moment. Record 2 is written afterwards, so it
    // stays unapproved; with the two lines swapped both would be approved.
    approveCrashReports (product);
    const auto waiting = writeCrashRecord ("telemetry/crashes", 2);
    // Written straight to the file because appendToQueue drops records while usage sharing is off.
    writeFile ("telemetry/queue-orvel-rack.jsonl", juce::JSON::toString (record ("error", 3), true) + "\n");

    Sender sender;
    sender.setProduct (product);
    // Calling the callback directly avoids waiting for the timer. The upload runs on the sender's
    // thread, so the status is read after that thread has ended.
    sender.timerCallback();
    ASSERT_TRUE (sender.waitForThreadToExit (15000));
    EXPECT_EQ (sender.getLastStatus(), 200);

    const auto requests = server->requests();
    ASSERT_EQ (requests.size(), 1);
    const auto events = bodyOf (requests[0])["events"];
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (static_cast<int> (events[0]["n"]), 1);
    EXPECT_TRUE (listApprovedCrashReports (product).isEmpty());
    EXPECT_TRUE (waiting.existsAsFile()) << "crash reports are off: a record the user did not approve stays";
    EXPECT_EQ (queued().size(), 1);
}

// The order must match the names array in refusalName, which is indexed by the enum value.
enum class Refusal { noConsent, bothOffNothingApproved, noDeviceId, stampUnderADayOld, showIsLive, plainHttpByName };

class SenderRefuses : public SenderWithServer, public ::testing::WithParamInterface<Refusal> {};

// Each case sets up one reason to refuse, while a queue line and a crash record are there to be
// sent. The empty request list thus comes from the refusal and not from a lack of data.
TEST_P (SenderRefuses, sendsNoRequestAtAll)
{
    startServer ("200");
    const auto queueLine = juce::JSON::toString (record ("error", 1), true) + "\n";
    bool showLive = false;

    switch (GetParam())
    {
        case Refusal::noConsent:
            break;
        case Refusal::bothOffNothingApproved:
            setConsent (false, false);
            break;
        case Refusal::noDeviceId:
            // Both answers are on here, but the file has no deviceId, which the body of a batch
            // carries.
            writeFile ("privacy.json", R"({"v": 1, "usage": true, "crash": true, "policyVersion": 1})");
            break;
        case Refusal::stampUnderADayOld:
            setConsent (true, true);
            // A day is 86400 seconds, so this stamp is one second short of being old enough.
            writeFile ("telemetry/sent-orvel-rack.txt", juce::String (unixTimeNow() - 86399));
            break;
        case Refusal::showIsLive:
            setConsent (true, true);
            showLive = true;
            break;
        case Refusal::plainHttpByName:
            setConsent (true, true);
            pointSenderAt ("http://localhost:" + juce::String (server->getPort()) + "/");
            break;
    }

    writeFile ("telemetry/queue-orvel-rack.jsonl", queueLine);
    writeCrashRecord ("telemetry/crashes", 1);

    Sender sender;
    sender.setProduct (product);
    sender.setHoldCheck ([showLive] { return showLive; });
    sender.timerCallback();
    // waitForThreadToExit also returns true when no thread is running, so this holds for a case
    // that is refused before a thread starts.
    ASSERT_TRUE (sender.waitForThreadToExit (15000));

    EXPECT_EQ (sender.getTimerInterval(), showLive ? Sender::holdRecheckMs : Sender::regularCheckMs);
    // Gives a wrongly sent request time to show up before the list is checked for being empty.
    juce::Thread::sleep (100);
    EXPECT_TRUE (server->requests().isEmpty());
    EXPECT_EQ (queued().size(), 1);
    EXPECT_EQ (listCrashReports (product).size(), 1);
}

std::string refusalName (const ::testing::TestParamInfo<Refusal>& info)
{
    static const char* const names[] = { "noConsent", "bothOffNothingApproved", "noDeviceId",
                                         "stampUnderADayOld", "showIsLive", "plainHttpByName" };
    return names[static_cast<int> (info.param)];
}

INSTANTIATE_TEST_SUITE_P (Cases, SenderRefuses,
                          ::testing::Values (Refusal::noConsent, Refusal::bothOffNothingApproved, Refusal::noDeviceId,
                                             Refusal::stampUnderADayOld, Refusal::showIsLive, Refusal::plainHttpByName),
                          refusalName);

TEST_F (SenderWithServer, aServerThatNeverAnswersDoesNotHoldUpStopping)
{
    startServer ("silent");
    setConsent (true, false);
    appendToQueue (product, record ("error", 1));

    Sender sender;
    sender.setProduct (product);
    sender.timerCallback();
    ASSERT_TRUE (sender.isThreadRunning());
    // Waits until the server has the request, so that stop meets a thread that is waiting for its
    // answer.
    ASSERT_TRUE (server->waitForRequests (1));

    EXPECT_TRUE (sender.stop()) << "the thread ended by itself within the wait, it was not killed";
    EXPECT_FALSE (sender.isThreadRunning());
    EXPECT_EQ (queued().size(), 1) << "nothing deleted without an answer";
}

// The server receives the request but gives no reply, so the status is 0. The stamp counts all the
// same: the next upload is not due, although nothing was removed.
TEST_F (SenderWithServer, anUploadToAServerThatNeverAnswersEndsByItselfAndKeepsEverything)
{
    startServer ("silent");
    setConsent (true, false);
    appendToQueue (product, record ("error", 1));

    // No stop request: the request's own bounds (5 s to connect, 5 s without
    // progress) end it.
    EXPECT_EQ (sendPendingReports (product), 0);
    EXPECT_EQ (server->requests().size(), 1);
    EXPECT_EQ (queued().size(), 1);
    EXPECT_FALSE (isUploadDue (product));
}

TEST_F (SenderWithServer, aBatchNeverCarriesNamesOrPathsOfThisComputer)
{
    startServer ("200");
    setConsent (true, true);

    const juce::StringArray distinctive { "Pastor Dave Lead Vocal", "Sunday Morning Service", "Zebra Reverb Deluxe" };
    auto& session = Session::getInstance();
    session.start (product, "0.28.0");

    // Spaces and capitals make these names invalid, so both calls should drop them. The valid
    // names that follow show that the batch does carry counts and errors; without them an empty
    // batch would pass the search.
    for (const auto& name : distinctive)
    {
        Session::countFeature (name);
        Session::reportError (name);
    }

    Session::countFeature ("scene_go");
    Session::reportError ("plugin_load_failed");
    session.setAudioInfo (48000.0, 256);
    ASSERT_TRUE (CrashReporter::writeRecord ("SIGSEGV"));   // real frames of this program
    // finish puts the session record into the queue; without it the batch would not contain
    // scene_go.
    session.finish();

    ASSERT_EQ (sendPendingReports (product), 200);
    const auto body = server->requests()[0]["body"].toString();
    EXPECT_TRUE (body.contains ("scene_go"));
    EXPECT_TRUE (body.contains ("plugin_load_failed"));
    EXPECT_TRUE (body.contains ("\"crash\""));

    juce::StringArray forbidden (distinctive);
    forbidden.add (juce::SystemStats::getComputerName());
    forbidden.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
    forbidden.add (temp.get().getFullPathName());
    forbidden.add (tarvik::test::buildFolder().getFullPathName());
    forbidden.add (juce::SystemStats::getLogonName());
    forbidden.add (juce::SystemStats::getFullUserName());

    for (const auto& text : forbidden)
    {
        // A very short or empty name would match by chance: a login of "os" would hit the key of
        // that name in the session record.
        if (text.length() < 3)
            continue;

        EXPECT_FALSE (body.containsIgnoreCase (text)) << "the batch names \"" << text << "\"";
    }
}

} // namespace
} // namespace orvel::telemetry::test
