// The phone remote's state poll under load: wrk (Debian's package) runs
// against a server on 127.0.0.1 with 8 and 32 connections and reports
// requests per second and the 99th-percentile latency. Goal on the build
// machine: at least 5,000 requests per second with p99 under 20 ms.
#include "remote/RemoteServer.h"

#include <benchmark/benchmark.h>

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
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
