#pragma once

#include "LoopbackClient.h"
#include "remote/RemoteServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

namespace tarvik::test
{

/** Stands in for the main component: a fixed state text and an action
    handler that records what it was asked and on which thread. */
class FakeRemoteHost : public RemoteServer::Host
{
public:
    juce::String getRemoteState() override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return state;
    }

    juce::var handleRemoteAction (const juce::var& request) override
    {
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        lastAction = request;

        if (actionMs.load() > 0)
            juce::Thread::sleep (actionMs.load());

        ++actions;
        auto* result = new juce::DynamicObject();
        result->setProperty ("ok", true);
        result->setProperty ("message", "Done");
        return juce::var (result);
    }

    void setState (const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        state = text;
    }

    std::atomic<int> actions { 0 };
    std::atomic<int> actionMs { 0 };   // how long each action holds the message thread
    std::atomic<bool> onMessageThread { false };
    juce::var lastAction;   // written and read on the message thread

private:
    std::mutex mutex;
    juce::String state { "{}" };
};

/** A running server on a free loopback port with the PIN "1234" and a clock
    that the test moves by hand. */
class RemoteServerTest : public testing::Test
{
protected:
    static constexpr const char* pin = "1234";

    RemoteServerTest()
    {
        RemoteServer::Options options;
        options.firstPort = 0;
        options.lastPort = 0;
        options.listenAddress = "127.0.0.1";
        options.clock = [this] { return clock.load(); };
        server = std::make_unique<RemoteServer> (host, options);
    }

    void SetUp() override
    {
        server->setPin (pin);
        ASSERT_TRUE (server->start());
        ASSERT_GT (server->getPort(), 0);
    }

    std::string send (const std::string& request, const std::string& from = "127.0.0.1")
    {
        return exchangeOnce (server->getPort(), request, from);
    }

    /** A GET of the path with the PIN header, from the given address. */
    std::string getWithPin (const std::string& path, const std::string& pinToSend, const std::string& from = "127.0.0.1")
    {
        return send (getRequest (path, "x-orvel-pin: " + pinToSend), from);
    }

    /** Sends from another thread while this (the message) thread keeps the
        message loop running, as actions need. */
    std::string sendPumping (const std::string& request, const std::string& from = "127.0.0.1")
    {
        auto reply = std::async (std::launch::async, [this, request, from] { return send (request, from); });
        pumpUntil ([&reply] { return reply.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 15000);
        return reply.get();
    }

    void advanceClock (juce::uint32 ms) { clock += ms; }

    FakeRemoteHost host;
    // Starts shortly before the 32-bit counter wraps, so every window spans the wrap.
    std::atomic<juce::uint32> clock { 0xffffffffu - 30000u };
    std::unique_ptr<RemoteServer> server;
};

inline std::string errorJson (const std::string& message)
{
    return "{\"ok\": false, \"message\": \"" + message + "\"}";
}

inline const std::string wrongPinJson = errorJson ("Wrong PIN. It's shown in Orvel Rack: Menu > Phone & tablet remote.");
inline const std::string tooManyJson = errorJson ("Too many wrong PINs. Wait a minute and try again.");
inline const std::string notFoundJson = errorJson ("Not found");
inline const std::string notUnderstoodJson = errorJson ("The action wasn't understood.");

} // namespace tarvik::test
