// The window's thread on the desk's roads: the phone's (and the volunteer
// view's) Desk switch against a WING on loopback that answers each query in
// 100 ms with 40 channels set up, and the status snapshot of the phone and
// the volunteer view with a 6.9 KB WING routing saved. Each case reports
// message_thread_ms: how long the window's thread was held by the road (the
// switch: the longest of the action itself plus its posted result; the
// snapshot: one build on average). Goal: every case at most 16 ms, one frame.

#include "desks/DeskFactory.h"
#include "desks/OscLink.h"
#include "desks/testdesk/WingTable.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "setup/DeskSettings.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
using tarvik::MainComponent;

constexpr int deskChannels = 40;
constexpr int answerDelayMs = 100;

/** A window whose settings hold a 40-channel WING on loopback, set up. */
struct DeskWindow
{
    DeskWindow()
    {
        auto model = tarvik::test::WingModel::blank();
        for (int c = 0; c < deskChannels; ++c)
        {
            model.channels[(size_t) c].grp = "LCL";
            model.channels[(size_t) c].in = c + 1;
            model.channels[(size_t) c].name = "Channel " + juce::String (c + 1);
        }
        tarvik::test::loadWing (desk, model);

        // The routing is read as the desk pages read it, off the window's thread.
        juce::ValueTree original;
        tarvik::test::offMessageThread ([&]
        {
            tarvik::remote::OscLink link (desk.getIp(), desk.getPort());
            juce::String error;
            tarvik::remote::makeDesk ("WING")->readState (link, original, error, {});
        });
        routingText = original.createXml()->toString();
        kit.settings->setValue (tarvik::originalRoutingKey ("wing", "S1"), routingText);
        kit.settings->setValue (tarvik::lastChannelKey ("wing", "S1"), deskChannels);
        tarvik::writeSwitchDesk (*kit.settings, { "WING", "wing", desk.getIp(), "S1", "FOH WING" });

        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
        component->desks().setDeskPort (desk.getPort());
    }

    tarvik::test::TestDesk desk;
    tarvik::test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
    juce::String routingText;
};

double msSince (double startMs)
{
    return juce::Time::getMillisecondCounterHiRes() - startMs;
}

void deskSwitchFromThePhone (benchmark::State& state)
{
    DeskWindow w;
    w.desk.setReplyDelayMs (answerDelayMs);
    auto through = false;
    double longest = 0;

    for (auto _ : state)
    {
        // The action as the server hands it to the window, then the posted
        // result, which shows the banner: the window's share of the switch.
        auto started = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (w.component->remote().performShowAction ("desk", -1, through));
        auto held = msSince (started);

        state.PauseTiming();
        while (w.component->desks().isDeskSwitchRunning())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        state.ResumeTiming();

        started = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        held += msSince (started);

        longest = juce::jmax (longest, held);
        through = ! through;
    }

    state.counters["message_thread_ms"] = longest;
}
BENCHMARK (deskSwitchFromThePhone)->Unit (benchmark::kMillisecond)->Iterations (4)->UseRealTime();

void statusSnapshotWithAWingRouting (benchmark::State& state)
{
    DeskWindow w;
    double total = 0;

    for (auto _ : state)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (w.component->remote().buildStatusSnapshot());
        total += msSince (started);
    }

    state.counters["message_thread_ms"] = total / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["routing_kb"] = (double) w.routingText.getNumBytesAsUTF8() / 1024.0;
}
BENCHMARK (statusSnapshotWithAWingRouting)->Unit (benchmark::kMicrosecond);

} // namespace
