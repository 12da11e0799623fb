// The phone remote's state poll under load: wrk (Debian's package) runs
// against a server on 127.0.0.1 with 8 and 32 connections and reports
// requests per second and the 99th-percentile latency. Goal on the build
// machine: at least 5,000 requests per second with p99 under 20 ms.
//
// And beside slow senders: 32 connections from 8 loopback addresses that
// send one byte every 2 s (and connect again whenever the server closes
// them) while a phone polls the state 10 times a second. Goal: every poll
// answered, p99 under 50 ms. The same with 250 connections from 250
// addresses is a flood of reconnections.
#include "remote/RemoteServer.h"

#include "remote/LoopbackClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
class StateHost : public tarvik::RemoteServer::Host
{
public:
    StateHost()
    {
        // About the size of a real state text: a session, scenes and 32 channels.
        juce::String text ("{\"session\": \"Sunday service\", \"scene\": 3, \"channels\": [");

        for (int i = 0; i < 32; ++i)
            text << (i > 0 ? ", " : "") << "{\"i\": " << i << ", \"name\": \"Channel " << (i + 1)
                 << "\", \"muted\": false, \"level\": -12.5, \"faderDb\": 0.0}";

        state = text + "]}";
    }

    juce::String getRemoteState() override
    {
        const juce::ScopedLock sl (lock);
        return state;
    }

    juce::var handleRemoteAction (const juce::var&) override { return {}; }

private:
    juce::CriticalSection lock;
    juce::String state;
};

/** The latency wrk prints ("99%    1.23ms") in milliseconds; -1 when missing. */
double latencyMs (const juce::String& output, const juce::String& percentile)
{
    for (auto& line : juce::StringArray::fromLines (output))
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith (percentile))
            continue;

        const auto value = trimmed.fromFirstOccurrenceOf (percentile, false, false).trim();
        const auto number = value.getDoubleValue();

        if (value.endsWith ("us")) return number / 1000.0;
        if (value.endsWith ("ms")) return number;
        if (value.endsWith ("s"))  return number * 1000.0;
    }

    return -1.0;
}

void statePollUnderWrk (benchmark::State& state)
{
    const auto connections = (int) state.range (0);
    StateHost host;
    tarvik::RemoteServer::Options options;
    options.firstPort = options.lastPort = 0;
    options.listenAddress = "127.0.0.1";
    // wrk runs every connection from one address; a phone never opens this many.
    options.maxConnectionsPerAddress = tarvik::RemoteServer::maxJobs;
    tarvik::RemoteServer server (host, options);
    server.setPin ("1234");

    if (! server.start())
    {
        state.SkipWithError ("The remote server could not listen on 127.0.0.1.");
        return;
    }

    juce::String output;

    for (auto _ : state)
    {
        juce::ChildProcess wrk;
        const juce::StringArray command { "wrk", "-t", "4", "-c", juce::String (connections), "-d", "5s", "--latency",
                                          "-H", "x-orvel-pin: 1234",
                                          "http://127.0.0.1:" + juce::String (server.getPort()) + "/api/state" };

        if (! wrk.start (command))
        {
            state.SkipWithError ("wrk is not installed (Debian package wrk).");
            return;
        }

        output = wrk.readAllProcessOutput();
    }

    const auto requestsPerSecond = output.fromFirstOccurrenceOf ("Requests/sec:", false, false).trim().getDoubleValue();
    state.counters["requests_per_s"] = requestsPerSecond;
    state.counters["p50_ms"] = latencyMs (output, "50%");
    state.counters["p99_ms"] = latencyMs (output, "99%");
    const auto errors = output.fromFirstOccurrenceOf ("Socket errors:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    state.counters["errors_connect"] = errors.fromFirstOccurrenceOf ("connect", false, false).getDoubleValue();
    state.counters["errors_read"] = errors.fromFirstOccurrenceOf ("read", false, false).getDoubleValue();
    state.counters["non_2xx"] = output.fromFirstOccurrenceOf ("Non-2xx or 3xx responses:", false, false).trim().getDoubleValue();
}
BENCHMARK (statePollUnderWrk)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kMillisecond);

//==============================================================================
/** One state poll from a phone on a new connection: the milliseconds until
    the whole answer arrived, or -1 when no 200 came within timeoutMs. */
double pollStateOnce (int port, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    tarvik::test::LoopbackClient phone (port, "127.0.0.20");

    if (! phone.send (tarvik::test::getRequest ("/api/state", "x-orvel-pin: 1234")))
        return -1.0;

    const auto reply = phone.readUntilClosed (timeoutMs);
    const auto tookMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    return tarvik::test::statusLine (reply) == "HTTP/1.1 200 OK" ? tookMs : -1.0;
}

/** Keeps count connections open from fromAddresses, each sending one header
    byte every intervalMs, and opens a new one whenever the server closes one. */
class SlowSenders
{
public:
    SlowSenders (int port, int count, const std::vector<std::string>& fromAddresses, int intervalMs)
        : thread ([this, port, count, fromAddresses, intervalMs] { run (port, count, fromAddresses, intervalMs); })
    {
    }

    ~SlowSenders()
    {
        running = false;
        thread.join();
    }

    int reconnections() const { return reconnected.load(); }

private:
    void run (int port, int count, const std::vector<std::string>& fromAddresses, int intervalMs)
    {
        std::vector<std::unique_ptr<tarvik::test::LoopbackClient>> clients ((std::size_t) count);
        auto lastByte = std::chrono::steady_clock::now();

        while (running)
        {
            for (std::size_t i = 0; i < clients.size(); ++i)
            {
                if (clients[i] != nullptr && clients[i]->isConnected() && ! clients[i]->waitForClose (0))
                    continue;

                reconnected += clients[i] != nullptr ? 1 : 0;
                clients[i] = std::make_unique<tarvik::test::LoopbackClient> (port, fromAddresses[i % fromAddresses.size()]);
                clients[i]->send ("G");
            }

            if (std::chrono::steady_clock::now() - lastByte >= std::chrono::milliseconds (intervalMs))
            {
                lastByte = std::chrono::steady_clock::now();

                for (auto& client : clients)
                    client->send ("E");
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    std::atomic<bool> running { true };
    std::atomic<int> reconnected { 0 };
    std::thread thread;
};

void statePollBesideSlowSenders (benchmark::State& state)
{
    const auto slowConnections = (int) state.range (0);
    const auto slowAddresses = (int) state.range (1);
    constexpr int pollsPerSecond = 10;
    constexpr int polls = 100;
    StateHost host;
    tarvik::RemoteServer::Options options;
    options.firstPort = options.lastPort = 0;
    options.listenAddress = "127.0.0.1";
    tarvik::RemoteServer server (host, options);
    server.setPin ("1234");

    if (! server.start())
    {
        state.SkipWithError ("The remote server could not listen on 127.0.0.1.");
        return;
    }

    std::vector<std::string> addresses;

    for (int i = 0; i < slowAddresses; ++i)
        addresses.push_back ("127.0." + std::to_string (1 + i / 250) + "." + std::to_string (2 + i % 250));

    std::vector<double> times;
    int answered = 0;
    int reconnections = 0;

    for (auto _ : state)
    {
        SlowSenders slow (server.getPort(), slowConnections, addresses, 2000);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));   // all of them open first

        auto next = std::chrono::steady_clock::now();

        for (int i = 0; i < polls; ++i)
        {
            next += std::chrono::milliseconds (1000 / pollsPerSecond);
            const auto tookMs = pollStateOnce (server.getPort(), tarvik::RemoteServer::readDeadlineMs);

            if (tookMs >= 0.0)
            {
                ++answered;
                times.push_back (tookMs);
            }

            std::this_thread::sleep_until (next);
        }

        reconnections = slow.reconnections();
    }

    std::sort (times.begin(), times.end());
    const auto percentile = [&times] (double p)
    {
        return times.empty() ? -1.0 : times[std::min (times.size() - 1, (std::size_t) (p * (double) times.size()))];
    };

    state.counters["polls"] = polls;
    state.counters["answered"] = answered;
    state.counters["p50_ms"] = percentile (0.50);
    state.counters["p99_ms"] = percentile (0.99);
    state.counters["max_ms"] = times.empty() ? -1.0 : times.back();
    state.counters["slow_reconnects"] = reconnections;
}
BENCHMARK (statePollBesideSlowSenders)->Args ({ 32, 8 })->Args ({ 250, 250 })->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
