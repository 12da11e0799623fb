// A full 40-channel WING set-up plan applied against a responsive test desk on
// loopback: the time from the first message to the last verified one.
#include "desks/WingPlans.h"
#include "desks/testdesk/WingTable.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace tarvik;

test::WingModel fortyMics()
{
    auto m = test::WingModel::blank ("USB");
    // Desk channels count from 1 but the array from 0: channel 40 sits at index 39 and takes LCL
    // input 40.
    for (int n = 1; n <= 40; ++n)
        m.channels[(size_t) n - 1] = { "Ch " + juce::String (n), "", "LCL", n, "OFF", 1, 0, 0, "M" };
    return m;
}

void wingSetupFortyChannels (benchmark::State& state)
{
    test::TestDesk desk;
    remote::OscLink link (desk.getIp(), desk.getPort());
    const auto model = fortyMics();
    size_t messages = 0;

    for (auto _ : state)
    {
        // Untimed, each pass loads the model again and reads it back, so it doesn't start from
        // what the previous pass's plan left on the desk.
        state.PauseTiming();
        test::loadWing (desk, model);
        remote::WingState wing;
        juce::String error;
        if (! remote::readWingState (link, wing, error, {}, "USB"))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        auto plan = remote::planWingSetup (wing, 40);
        messages = plan.messages.size();
        juce::StringArray failures;
        state.ResumeTiming();

        if (! remote::applyWingPlan (link, plan, wing, failures, {}))
        {
            state.SkipWithError (failures.joinIntoString ("; ").toRawUTF8());
            return;
        }
    }
    state.counters["messages"] = (double) messages;
}
// Real time counts the waits for the desk's replies, which this thread's CPU time would leave out;
// five fixed passes replace the library's own choice of count.
BENCHMARK (wingSetupFortyChannels)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
} // namespace

BENCHMARK_MAIN();
