#include "RemoteServerFixture.h"

#include "remote/RemoteJson.h"

namespace tarvik::test
{
namespace
{
std::string expectedReply (int status, const std::string& statusText, const std::string& type, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string (status) + " " + statusText + "\r\nContent-Type: " + type
         + "; charset=utf-8\r\nContent-Length: " + std::to_string (body.size())
         + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

TEST_F (RemoteServerTest, thePageIsServedForTheRootWithAQueryAndForIndexHtmlInLowerCase)
{
    const auto page = getRemotePageHtml().toStdString();
    const auto expected = expectedReply (200, "OK", "text/html", page);

    EXPECT_EQ (send ("GET /?from=qr HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), expected);
    EXPECT_EQ (send ("get /index.html HTTP/1.1\r\n\r\n"), expected);
}

TEST_F (RemoteServerTest, pingAnswersWithoutAPinByteForByte)
{
    EXPECT_EQ (send (getRequest ("/api/ping")),
               expectedReply (200, "OK", "application/json", "{\"app\":\"Orvel Rack\"}"));
}

TEST_F (RemoteServerTest, statePollWithTheRightPinReturnsTheHostTextAsItComes)
{
    host.setState (juce::String::fromUTF8 ("{\"session\":\"Sunday \xc3\xa9\"}"));
    EXPECT_EQ (getWithPin ("/api/state", pin),
               expectedReply (200, "OK", "application/json", "{\"session\":\"Sunday \xc3\xa9\"}"));
}

TEST_F (RemoteServerTest, aWrongPinIsUnauthorizedWithThePinHint)
{
    EXPECT_EQ (getWithPin ("/api/state", "4321"), expectedReply (401, "Unauthorized", "application/json", wrongPinJson));
}

//==============================================================================
struct RouteCase
{
    const char* name;
    std::string request;
    std::string status;
    std::string body;   // empty: the state text "{}"
};

class RemoteServerRoutes : public RemoteServerTest, public testing::WithParamInterface<RouteCase> {};

TEST_P (RemoteServerRoutes, answersWithTheStatusAndBody)
{
    const auto reply = send (GetParam().request);
    EXPECT_EQ (statusLine (reply), GetParam().status);
    EXPECT_EQ (replyBody (reply), GetParam().body.empty() ? std::string ("{}") : GetParam().body);
}

INSTANTIATE_TEST_SUITE_P (Routing, RemoteServerRoutes, testing::Values (
    RouteCase { "capitalApiPathIsNotFound", getRequest ("/API/ping"), "HTTP/1.1 404 Not Found", notFoundJson },
    RouteCase { "unknownPathIsNotFound", getRequest ("/favicon.ico"), "HTTP/1.1 404 Not Found", notFoundJson },
    RouteCase { "missingPinIsUnauthorized", getRequest ("/api/state"), "HTTP/1.1 401 Unauthorized", wrongPinJson },
    RouteCase { "wrongPinOnAnyApiPathIsUnauthorized", getRequest ("/api/other", "x-orvel-pin: 1111"), "HTTP/1.1 401 Unauthorized", wrongPinJson },
    RouteCase { "rightPinOnAnUnknownApiPathIsNotFound", getRequest ("/api/other", "x-orvel-pin: 1234"), "HTTP/1.1 404 Not Found", notFoundJson },
    RouteCase { "getOfTheActionIsNotFound", getRequest ("/api/action", "x-orvel-pin: 1234"), "HTTP/1.1 404 Not Found", notFoundJson },
    RouteCase { "postOfTheStateIsNotFound", postRequest ("/api/state", "{}", "1234"), "HTTP/1.1 404 Not Found", notFoundJson },
    RouteCase { "capitalHeaderNameNoSpaceAndTrailingSpaceAreRead", getRequest ("/api/state", "X-ORVEL-PIN:1234 "), "HTTP/1.1 200 OK", "" },
    RouteCase { "stateQueryIsDropped", getRequest ("/api/state?t=1", "x-orvel-pin: 1234"), "HTTP/1.1 200 OK", "" },
    RouteCase { "pinWithExtraDigitsIsWrong", getRequest ("/api/state", "x-orvel-pin: 12345"), "HTTP/1.1 401 Unauthorized", wrongPinJson },
    RouteCase { "emptyRequestLineIsNotFound", std::string ("\r\n\r\n"), "HTTP/1.1 404 Not Found", notFoundJson }),
    [] (const testing::TestParamInfo<RouteCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (RemoteServerTest, anActionRunsOnTheMessageThreadAndItsResultIsTheBody)
{
    const auto reply = sendPumping (postRequest ("/api/action", "{\"type\":\"mute\",\"channel\":3,\"deep\":[[[[1]]]]}", pin));

    EXPECT_EQ (reply, expectedReply (200, "OK", "application/json", "{\"ok\": true, \"message\": \"Done\"}"));
    EXPECT_EQ (host.actions.load(), 1);
    EXPECT_TRUE (host.onMessageThread.load());
    EXPECT_EQ (host.lastAction["type"].toString(), "mute");
    EXPECT_EQ ((int) host.lastAction["channel"], 3);
}

TEST_F (RemoteServerTest, anActionWithAWrongPinNeverReachesTheHost)
{
    const auto reply = sendPumping (postRequest ("/api/action", "{\"type\":\"go\"}", "0000"));
    EXPECT_EQ (statusLine (reply), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ (host.actions.load(), 0);
}

TEST_F (RemoteServerTest, aBusyAnswerMeansTheActionNeverRunsAndTheNextOneRunsOnce)
{
    // The message loop is not run while the request waits, as when the UI is
    // stuck for 3.5 s: the phone is told busy, so the action must not run
    // later behind its back (a retried GO would skip a scene).
    const auto reply = send (postRequest ("/api/action", "{\"type\":\"go\"}", pin));
    EXPECT_EQ (reply, expectedReply (200, "OK", "application/json", errorJson ("Orvel Rack is busy. Try again.")));

    pumpFor (500);
    EXPECT_EQ (host.actions.load(), 0);

    EXPECT_EQ (replyBody (sendPumping (postRequest ("/api/action", "{\"type\":\"go\"}", pin))),
               "{\"ok\": true, \"message\": \"Done\"}");
    pumpFor (200);
    EXPECT_EQ (host.actions.load(), 1);
}

TEST_F (RemoteServerTest, anActionStartedBeforeTheDeadlineIsWaitedForAndAnswered)
{
    host.actionMs = RemoteServer::actionWaitMs + 500;
    const auto reply = sendPumping (postRequest ("/api/action", "{\"type\":\"go\"}", pin));
    EXPECT_EQ (replyBody (reply), "{\"ok\": true, \"message\": \"Done\"}");
    EXPECT_EQ (host.actions.load(), 1);
}

TEST_F (RemoteServerTest, afterStopNoQueuedActionRunsAndStopDoesNotWaitForTheActionTimeout)
{
    // The port is read here: the server goes away while the reply is awaited.
    auto reply = std::async (std::launch::async, [port = server->getPort()]
    {
        return exchangeOnce (port, postRequest ("/api/action", "{\"type\":\"go\"}", pin));
    });
    // Long enough for the pool job to read the request and post the action.
    std::this_thread::sleep_for (std::chrono::milliseconds (400));

    const auto before = juce::Time::getMillisecondCounter();
    server->stop();
    const auto stopTookMs = juce::Time::getMillisecondCounter() - before;

    pumpFor (300);
    EXPECT_EQ (host.actions.load(), 0);
    EXPECT_LT (stopTookMs, (juce::uint32) RemoteServer::actionWaitMs);
    EXPECT_FALSE (server->isRunning());
    EXPECT_EQ (server->getPort(), 0);
    reply.get();
}

TEST_F (RemoteServerTest, destroyingTheServerKeepsAPostedActionFromReachingTheHost)
{
    // The port is read here: the server goes away while the reply is awaited.
    auto reply = std::async (std::launch::async, [port = server->getPort()]
    {
        return exchangeOnce (port, postRequest ("/api/action", "{\"type\":\"go\"}", pin));
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    server.reset();
    pumpFor (300);
    EXPECT_EQ (host.actions.load(), 0);
    reply.get();
}

//==============================================================================
TEST_F (RemoteServerTest, startOnARunningServerListensAgainAndStopIsSafeTwice)
{
    ASSERT_TRUE (server->start());
    EXPECT_TRUE (server->isRunning());
    EXPECT_EQ (statusLine (send (getRequest ("/api/ping"))), "HTTP/1.1 200 OK");

    const auto oldPort = server->getPort();
    server->stop();
    server->stop();
    EXPECT_FALSE (server->isRunning());
    EXPECT_EQ (server->getPort(), 0);
    EXPECT_EQ (exchangeOnce (oldPort, getRequest ("/api/ping")), "");
}

TEST_F (RemoteServerTest, addressesAreForDisplayWithoutLoopbackOrSelfAssignedOnes)
{
    const auto running = server->getAddresses();
    server->stop();
    const auto stopped = server->getAddresses();

    ASSERT_EQ (running.size(), stopped.size());

    for (int i = 0; i < running.size(); ++i)
    {
        EXPECT_TRUE (running[i].startsWith ("http://")) << running[i];
        EXPECT_FALSE (running[i].contains ("127.0.0.1")) << running[i];
        EXPECT_FALSE (running[i].startsWith ("http://169.254.")) << running[i];
        EXPECT_TRUE (stopped[i].endsWith (":0")) << stopped[i];
    }
}

class RemoteServerPorts : public testing::Test
{
protected:
    /** Two neighbouring free loopback ports; the first is held by blocker. */
    int holdPortWithFreeNeighbour (juce::StreamingSocket& blocker)
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            juce::StreamingSocket probe;

            if (! probe.createListener (0, "127.0.0.1"))
                continue;

            const auto first = probe.getBoundPort();
            juce::StreamingSocket neighbour;

            if (first < 65535 && neighbour.createListener (first + 1, "127.0.0.1"))
            {
                neighbour.close();
                probe.close();

                if (blocker.createListener (first, "127.0.0.1"))
                    return first;
            }
        }

        return 0;
    }

    FakeRemoteHost host;
};

TEST_F (RemoteServerPorts, startTakesTheFirstFreePortOfTheRange)
{
    juce::StreamingSocket blocker;
    const auto taken = holdPortWithFreeNeighbour (blocker);
    ASSERT_GT (taken, 0);

    RemoteServer::Options options;
    options.firstPort = taken;
    options.lastPort = taken + 1;
    options.listenAddress = "127.0.0.1";
    RemoteServer server (host, options);

    ASSERT_TRUE (server.start());
    EXPECT_EQ (server.getPort(), taken + 1);
}

TEST_F (RemoteServerPorts, startFailsAndStaysStoppedWhenNoPortIsFree)
{
    juce::StreamingSocket blocker;
    ASSERT_TRUE (blocker.createListener (0, "127.0.0.1"));

    RemoteServer::Options options;
    options.firstPort = options.lastPort = blocker.getBoundPort();
    options.listenAddress = "127.0.0.1";
    RemoteServer server (host, options);

    EXPECT_FALSE (server.start());
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (server.getPort(), 0);
}

TEST_F (RemoteServerPorts, aNewServerHasAFourDigitPinAndDoesNotListen)
{
    RemoteServer server (host);
    const auto newPin = server.getPin();

    EXPECT_EQ (newPin.length(), 4);
    EXPECT_TRUE (newPin.containsOnly ("0123456789"));
    EXPECT_GE (newPin.getIntValue(), 1000);
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (server.getPort(), 0);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test
{
namespace
{
/** Runs curl (Debian's package) against the server; its exit code and output. */
std::pair<int, juce::String> runCurl (const juce::StringArray& arguments)
{
    juce::ChildProcess curl;
    juce::StringArray command { "curl", "--silent", "--show-error", "--max-time", "10" };
    command.addArray (arguments);

    if (! curl.start (command))
        return { -1, {} };

    const auto output = curl.readAllProcessOutput();
    curl.waitForProcessToFinish (10000);
    return { (int) curl.getExitCode(), output };
}

TEST_F (RemoteServerTest, aRealHttpClientReadsThePingStateAndActionAnswers)
{
    if (runCurl ({ "--version" }).first != 0)
        GTEST_SKIP() << "curl is not installed (Debian package curl)";

    const auto base = "http://127.0.0.1:" + juce::String (server->getPort());
    const auto ping = runCurl ({ "--include", base + "/api/ping" });
    EXPECT_EQ (ping.first, 0);
    EXPECT_TRUE (ping.second.startsWith ("HTTP/1.1 200 OK\r\n")) << ping.second;
    EXPECT_TRUE (ping.second.endsWith ("\r\n\r\n{\"app\":\"Orvel Rack\"}")) << ping.second;

    const auto refused = runCurl ({ "--write-out", "%{http_code}", "--output", "/dev/null", base + "/api/state" });
    EXPECT_EQ (refused.second, "401");

    host.setState ("{\"scene\": 2}");
    EXPECT_EQ (runCurl ({ "--header", "X-Orvel-Pin: 1234", base + "/api/state" }).second, "{\"scene\": 2}");

    auto action = std::async (std::launch::async, [&base]
    {
        return runCurl ({ "--header", "x-orvel-pin: 1234", "--header", "Content-Type: application/json",
                          "--data", "{\"type\":\"go\"}", base + "/api/action" });
    });
    pumpUntil ([&action] { return action.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 15000);
    EXPECT_EQ (action.get().second, "{\"ok\": true, \"message\": \"Done\"}");
    EXPECT_EQ (host.actions.load(), 1);
}
} // namespace
} // namespace tarvik::test
