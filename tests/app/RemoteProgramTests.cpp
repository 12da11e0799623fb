// The phone remote in the running program: started with the remote switched
// on and a known PIN, it answers a phone's calls on the first free port of
// 8420..8429. Every request goes to 127.0.0.1 only, through curl.
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr int firstRemotePort = 8420, lastRemotePort = 8429;
const juce::String pin ("1234");

struct Reply
{
    int status = 0;   // 0: no answer
    juce::String body;
    juce::var json;
};

/** One call to the remote on 127.0.0.1, the body (when given) posted as
    JSON; the PIN header is left out when the PIN is empty. */
Reply call (int port, const juce::String& path, const juce::String& pinToSend, const juce::String& body = {})
{
    juce::StringArray command { "curl", "-s", "-m", "8", "-w", "\n%{http_code}" };

    if (pinToSend.isNotEmpty())
        command.addArray ({ "-H", "x-orvel-pin: " + pinToSend });

    if (body.isNotEmpty())
        command.addArray ({ "-H", "Content-Type: application/json", "--data-binary", body });

    command.add ("http://127.0.0.1:" + juce::String (port) + path);
    const auto output = test::runTool (command, 15000);

    Reply reply;
    reply.status = output.fromLastOccurrenceOf ("\n", false, false).trim().getIntValue();
    reply.body = output.upToLastOccurrenceOf ("\n", false, false);
    reply.json = juce::JSON::parse (reply.body);
    return reply;
}

/** The port whose server answers the ping as Orvel Rack and takes this
    program's PIN (a test server elsewhere on the machine has its own PIN);
    0 when none did within the time. */
int findRemotePort (int timeoutMs)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (250))
    {
        for (int port = firstRemotePort; port <= lastRemotePort; ++port)
        {
            const auto ping = call (port, "/api/ping", {});

            if (ping.status == 200 && ping.body == "{\"app\":\"Orvel Rack\"}" && call (port, "/api/state", pin).status == 200)
                return port;
        }
    }

    return 0;
}

/** The first state text that has been built (not the "{}" served before). */
juce::var waitForState (int port, const std::function<bool (const juce::var&)>& ready, int timeoutMs = 10000)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (100))
    {
        const auto state = call (port, "/api/state", pin).json;

        if (state.hasProperty ("session") && ready (state))
            return state;
    }

    return {};
}

juce::String action (int port, const juce::String& json, Reply* whole = nullptr)
{
    const auto reply = call (port, "/api/action", pin, json);

    if (whole != nullptr)
        *whole = reply;

    return juce::JSON::toString (reply.json, true);
}

TEST_F (ProgramTest, thePhoneRemoteOfTheRunningProgramServesItsStateAndRunsActionsBehindThePin)
{
    ORVEL_REQUIRE_DISPLAY();
    if (test::runTool ({ "curl", "--version" }).isEmpty())
        GTEST_SKIP() << "curl is not installed (Debian package curl)";

    seedSetting ("remote.enabled", "1");
    seedSetting ("remote.pin", pin);

    auto running = startHeld ({ "--demo", "--no-welcome" });
    ASSERT_NE (running, nullptr);

    const auto port = findRemotePort (30000);
    ASSERT_NE (port, 0) << "no server on 127.0.0.1:8420..8429 took the PIN";

    const auto state = waitForState (port, [] (const juce::var&) { return true; });
    ASSERT_TRUE (state.isObject()) << "the state was never built";
    EXPECT_EQ (state["app"].toString(), "Orvel Rack");
    EXPECT_EQ (state["session"].toString(), "Untitled");
    EXPECT_EQ ((int) state["scene"]["index"], -1);
    EXPECT_EQ ((int) state["scene"]["count"], 0);
    EXPECT_EQ (state["health"]["level"].toString(), "bad");
    EXPECT_EQ (state["health"]["text"].toString(), "No audio interface");
    EXPECT_TRUE ((bool) state["engineer"]);

    const auto* channels = state["channels"].getArray();
    ASSERT_NE (channels, nullptr);
    ASSERT_EQ (channels->size(), 12) << "the demo's twelve inputs";
    const auto first = channels->getReference (0);
    ASSERT_EQ ((int) first["i"], 0);
    ASSERT_FALSE ((bool) first["mute"]);
    const auto firstName = first["name"].toString();

    // The show actions and the engineer actions, with their answers.
    EXPECT_EQ (action (port, R"({"action": "go"})"), R"({"ok": false, "message": "There are no scenes yet"})");
    EXPECT_EQ (action (port, R"({"action": "mute", "channel": 0, "on": true})"),
               R"({"ok": true, "message": ")" + firstName + R"( muted"})");
    EXPECT_EQ (action (port, R"({"action": "fader", "channel": 1, "db": -6.5})"), R"({"ok": true, "message": ""})");
    EXPECT_EQ (action (port, R"({"action": "fader", "channel": 99, "db": 0})"),
               R"({"ok": false, "message": "That channel isn't there any more"})");

    Reply detail;
    action (port, R"({"action": "channel", "channel": 1})", &detail);
    EXPECT_EQ (detail.status, 200);
    EXPECT_TRUE ((bool) detail.json["ok"]) << detail.body;
    EXPECT_EQ ((int) detail.json["channel"]["i"], 1) << detail.body;
    EXPECT_DOUBLE_EQ ((double) detail.json["channel"]["fader"], -6.5) << detail.body;
    EXPECT_EQ (action (port, R"({"action": "dance"})"), R"({"ok": false, "message": "Unknown action"})");

    // The mute and the fader both reach the state. A state built between the
    // two actions may show the mute alone, so wait for the pair.
    const auto after = waitForState (port, [] (const juce::var& s) {
        return s["channels"].size() == 12 && (bool) s["channels"][0]["mute"]
            && (double) s["channels"][1]["fader"] == -6.5;
    });
    ASSERT_TRUE (after.isObject()) << "the mute and the fader never showed together in the state";

    // A wrong PIN is refused and changes nothing.
    const auto wrong = call (port, "/api/action", "9999", R"({"action": "mute", "channel": 0, "on": false})");
    EXPECT_EQ (wrong.status, 401);
    EXPECT_EQ (wrong.body, R"({"ok": false, "message": "Wrong PIN. It's shown in Orvel Rack: Menu > Phone & tablet remote."})");
    EXPECT_EQ (call (port, "/api/state", {}).status, 401) << "no PIN header";
    juce::Thread::sleep (300);
    EXPECT_TRUE ((bool) call (port, "/api/state", pin).json["channels"][0]["mute"]);

    // The page is served without a PIN.
    const auto page = call (port, "/", {});
    EXPECT_EQ (page.status, 200);
    EXPECT_TRUE (page.body.contains ("Orvel Rack Remote"));

    running->kill();
    running->waitForProcessToFinish (5000);
}


// The page of the running program in Debian's chromium (driven by
// tests/remote/browser/program-page.mjs): the keypad takes the PIN, the
// demo's twelve channels show with the program's health and scene texts,
// and a MUTE tap is muted at the next poll.
TEST_F (ProgramTest, thePhonePageOfTheRunningProgramShowsItsChannelsAndAMuteTapMutes)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto node = test::runTool ({ "sh", "-c", "command -v node" }).trim();
    if (node.isEmpty() || test::runTool ({ "sh", "-c", "command -v chromium" }).trim().isEmpty())
        GTEST_SKIP() << "node or chromium is missing (scripts/install-deps.sh installs both)";

    seedSetting ("remote.enabled", "1");
    seedSetting ("remote.pin", pin);

    auto running = startHeld ({ "--demo", "12", "--no-welcome", "--shot", folder.file ("window.png").getFullPathName(), "60" });
    ASSERT_NE (running, nullptr);
    const auto port = findRemotePort (30000);
    ASSERT_NE (port, 0) << "no server on 127.0.0.1:8420..8429 took the PIN";

    const auto shot = keptShot().getSiblingFile ("RemotePage.phone.png");
    shot.getParentDirectory().createDirectory();
    juce::ChildProcess browser;
    ASSERT_TRUE (browser.start (juce::StringArray { node, test::sourceFolder().getChildFile ("tests/remote/browser/program-page.mjs").getFullPathName(),
                                                    juce::String (port), shot.getFullPathName() }));
    const auto output = browser.readAllProcessOutput();
    ASSERT_TRUE (browser.waitForProcessToFinish (60000));
    EXPECT_EQ (browser.getExitCode(), 0u) << output;
    EXPECT_TRUE (shot.existsAsFile());

    // The computer has the mute too.
    EXPECT_TRUE ((bool) call (port, "/api/state", pin).json["channels"][0]["mute"]);

    running->kill();
    running->waitForProcessToFinish (5000);
}

} // namespace
} // namespace tarvik
