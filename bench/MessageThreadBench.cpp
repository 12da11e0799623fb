// How long the window's thread stops on each road that waits on something
// outside the program: a sandboxed plug-in that hangs in its processing
// (inserted, its state read for the autosave, restarted), a sandboxed
// plug-in whose child answers nothing for a while moved to another channel
// or keyed by a tick in the side-chain picker, the device opened again at
// another block size while such a child is being told of a tick, 30
// held-back sandboxed plug-ins
// started from safe mode, a session file with three hanging sandboxed plug-ins
// opened (the autosave restored at start takes the same road), a channel with
// a hanging sandboxed plug-in duplicated, a session of 30 sandboxed plug-ins
// replaced by another, the autosave of 50 sandboxed
// plug-ins, an undo snapshot of 50 sandboxed plug-ins, the phone's channel
// sheet and control set on a child slow to answer, a tap tempo key on a
// sandboxed delay whose child answers nothing for a while, and the home
// screen's device list with a JACK server running.
// Each case reports message_thread_ms, the longest the message thread did
// not come round while the road ran to its end (the call itself and every
// result it posted back). Goal: every case at most 16 ms, one frame.
#include "engine/kit/FakeAudioDevice.h"
#include "engine/session/RunningMarker.h"
#include "engine/session/SessionFile.h"
#include "mainwindow/DeviceListScanner.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/SandboxedKit.h"
#include "platform/ChildProcessWatch.h"
#include "platform/SteadyClock.h"
#include "plugins/SandboxCloser.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/JackServer.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <csignal>

namespace
{
using namespace tarvik;

/** Comes round on the message thread every millisecond and keeps the
    longest gap: the longest the thread was held by anything else. */
class StallProbe final : private juce::Timer
{
public:
    void start()
    {
        longestNs = 0;
        lastNs = platform::steadyNanoseconds();
        startTimer (1);
    }

    /** Stops and returns the longest stall in ms beyond the probe's own period. */
    double stop()
    {
        timerCallback();
        stopTimer();
        return juce::jmax (0.0, (double) longestNs / 1.0e6 - 1.0);
    }

private:
    void timerCallback() override
    {
        const auto now = platform::steadyNanoseconds();
        longestNs = juce::jmax (longestNs, now - lastNs);
        lastNs = now;
    }

    std::int64_t lastNs = 0, longestNs = 0;
};

/** A main window on the test kit with sandboxed plug-ins from the built
    program, as the program runs them. */
struct SandboxedWindow
{
    SandboxedWindow()
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.sandboxThirdParty = true;
        kit.engine.mixer().setChannelCount (64);
        kit.engine.prepare (48000.0, 256, 64, 64);
        marker = std::make_unique<RunningMarker> (kit.folder.file ("appdata/running.marker"));
        kit.marker = marker.get();
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
        test::MenuRecorder::of (*main).catchMenus (MenuPresenter::Kind::slot,
                                                   [this] (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)> onResult)
                                                   { answer = std::move (onResult); });
    }

    ~SandboxedWindow() { test::endSandboxedTest (kit, main); }

    juce::PluginDescription know (const juce::String& name) { return test::knowTestPlugin (kit.engine, name); }

    /** Puts the plug-in on each channel, off the message thread. */
    void insertOnChannels (const juce::String& name, int channels)
    {
        const auto description = know (name);
        test::offMessageThread ([&] {
            for (int c = 0; c < channels; ++c)
            {
                juce::String error;
                kit.engine.chains().insertPlugin (c, description, -1, error);
            }
        });
    }

    void settle()
    {
        test::pumpUntil ([this] { return main->slots().getSlotJobs().getNumPending() == 0
                                         && main->sessions().getStateReads().getNumPending() == 0
                                         && kit.engine.chains().getNumChildPreparesPending() == 0
                                         && sandbox::closer::countWaiting() == 0; }, 120000);
        test::pumpFor (20);
    }

    /** Runs the road with the probe on and returns the longest stall. */
    template <typename Road>
    double measure (Road&& road)
    {
        probe.start();
        road();
        settle();
        return probe.stop();
    }

    /** Runs a phone action as the server does (on the message thread) and
        waits, with the message loop running, for an answer that goes on
        elsewhere, as the server's pool thread does. */
    void actForPhone (const juce::String& json)
    {
        auto result = main->remote().handleRemoteAction (juce::JSON::parse (json));

        if (const auto later = RemoteServer::takeLaterAnswer (result))
        {
            juce::var given;
            test::pumpUntil ([&] { return later->waitFor (0, given); }, RemoteServer::actionWaitMs);
        }
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<RunningMarker> marker;
    std::unique_ptr<MainComponent> main;
    std::function<void (int)> answer;
    StallProbe probe;
};

void report (benchmark::State& state, double longestMs)
{
    state.counters["message_thread_ms"] = benchmark::Counter (longestMs, benchmark::Counter::kAvgIterations);
}

void BM_HangingPluginInsert (benchmark::State& state)
{
    SandboxedWindow window;
    const auto hang = window.know ("OrvelTestHang");
    double total = 0.0;

    for (auto _ : state)
    {
        total += window.measure ([&] { window.main->slots().insertPlugin (0, -1, hang, { 0 }); });
        state.PauseTiming();
        window.kit.engine.chains().checkSandboxedPlugins();
        window.main->slots().removePlugin (0, 0);
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_HangingPluginStateForAutosave (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestHang", 1);
    double total = 0.0;

    for (auto _ : state)
        total += window.measure ([&] { window.main->sessions().autosaveSession(); });

    report (state, total);
}

void BM_HangingPluginRestart (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestHang", 1);
    double total = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        window.kit.engine.chains().checkSandboxedPlugins();
        window.main->slots().showSlotMenu (0, 0, nullptr);
        state.ResumeTiming();
        total += window.measure ([&] { window.answer (SlotCommands::slotRestart); });
    }

    report (state, total);
}

/** Runs the call with the child of the channel's first plug-in stopped, as a
    child that answers nothing for a while; it goes on as the call returns. */
template <typename Call>
void withChildStopped (SandboxedWindow& window, int channel, Call&& call)
{
    auto* slot = window.kit.engine.mixer().getChain (channel)->getSlot (0);
    const auto child = slot != nullptr && slot->sandboxed != nullptr ? slot->sandboxed->getProcessIdForTests() : 0;

    if (child > 0)
        ::kill (child, SIGSTOP);

    call();

    if (child > 0)
        ::kill (child, SIGCONT);
}

void BM_MoveStoppedChild (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestStereoGain", 1);
    double total = 0.0;

    for (auto _ : state)
    {
        total += window.measure ([&] {
            withChildStopped (window, 0, [&] { window.main->slots().movePlugin (0, 0, 1, 0, false); });
        });
        state.PauseTiming();
        window.main->slots().movePlugin (1, 0, 0, 0, false);
        window.settle();
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_SideChainTickStoppedChild (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestSidechain", 1);
    double total = 0.0;

    // A tick switches the plug-in's side-chain bus on in its child; an
    // untick, after the bus's half-second hold, off again.
    for (auto _ : state)
    {
        total += window.measure ([&] {
            withChildStopped (window, 0, [&] { window.kit.engine.chains().setKeySources (0, 0, { 2 }); });
        });
        state.PauseTiming();
        window.kit.engine.chains().setKeySources (0, 0, {});
        test::pumpFor (600);
        window.kit.engine.chains().resolveKeySources();
        window.settle();
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_DeviceRestartStoppedChild (benchmark::State& state)
{
    SandboxedWindow window;
    auto& engine = window.kit.engine;
    engine.attachToDeviceManager();

    if (test::openFakeDevice (engine.deviceManager, test::FakeAudioDeviceType::numberedNames (4),
                              test::FakeAudioDeviceType::numberedNames (2), 0b1111, 0b11) == nullptr)
    {
        state.SkipWithError ("the fake device did not open");
        return;
    }

    window.insertOnChannels ("OrvelTestSidechain", 1);
    double total = 0.0;
    int block = 256;

    // A tick has a pool thread telling the stopped child; the device then
    // opens again at another block size on the window's thread, as the
    // audio settings open it.
    for (auto _ : state)
    {
        block = block == 256 ? 512 : 256;
        total += window.measure ([&] {
            withChildStopped (window, 0, [&] {
                engine.chains().setKeySources (0, 0, { 2 });
                auto setup = engine.deviceManager.getAudioDeviceSetup();
                setup.bufferSize = block;
                engine.deviceManager.setAudioDeviceSetup (setup, true);
            });
        });
        state.PauseTiming();
        engine.chains().setKeySources (0, 0, {});
        test::pumpFor (600);
        engine.chains().resolveKeySources();
        window.settle();
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_SafeModeStartThirty (benchmark::State& state)
{
    constexpr int heldBack = 30;
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestStereoGain", heldBack);
    juce::ValueTree session;
    test::offMessageThread ([&] { session = window.kit.engine.session().createSessionTree(); });
    double total = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        window.kit.engine.session().loadSessionTree (session, true);
        window.marker->existedAtStart = true;
        // The load's own aftermath (the strips made anew, the children of
        // the plug-ins it replaced ending) is not the start's.
        window.settle();
        state.ResumeTiming();
        total += window.measure ([&] { SafeMode::startHeldBackPlugins (&window.main->safeMode(), 1); });
    }

    report (state, total);
}

void BM_OpenSessionThreeHanging (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestHang", 3);
    juce::ValueTree session;
    test::offMessageThread ([&] { session = window.kit.engine.session().createSessionTree(); });
    const auto file = window.kit.folder.file ("Three hanging.orvelrack");
    writeSessionFile (session, file);
    double total = 0.0;

    // Each opens into an empty mix, as the start restores the autosave: the
    // children the open before brought up go before the measure.
    for (auto _ : state)
    {
        state.PauseTiming();
        window.kit.engine.session().resetSession();
        window.settle();
        state.ResumeTiming();
        total += window.measure ([&] { window.main->sessions().loadSession (file); });
    }

    report (state, total);
}

void BM_DuplicateChannelHanging (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestHang", 1);
    double total = 0.0;

    // The copy goes again before the next, its child with it.
    for (auto _ : state)
    {
        const auto channels = window.kit.engine.channelsInUse.load();
        total += window.measure ([&] {
            window.main->channels().duplicateChannel (0);
            test::pumpUntil ([&] { return window.kit.engine.channelsInUse.load() > channels; }, 20000);
        });
        state.PauseTiming();
        juce::Array<int> copy { 1 };
        juce::String error;
        window.kit.engine.mixer().deleteChannels (copy, error);
        window.main->rebuildStrips();
        window.settle();
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_ReplaceSessionThirty (benchmark::State& state)
{
    constexpr int plugins = 30;
    SandboxedWindow window;
    const auto empty = window.kit.engine.session().createSessionTree();
    window.insertOnChannels ("OrvelTestStereoGain", plugins);
    juce::ValueTree thirty;
    test::offMessageThread ([&] { thirty = window.kit.engine.session().createSessionTree(); });
    const auto thirtyFile = window.kit.folder.file ("Thirty.orvelrack");
    const auto emptyFile = window.kit.folder.file ("Empty.orvelrack");
    writeSessionFile (thirty, thirtyFile);
    writeSessionFile (empty, emptyFile);
    double total = 0.0;

    // The open of an empty session destroys the 30 sandboxed plug-ins the
    // open before brought up, as any replaced session does.
    for (auto _ : state)
    {
        state.PauseTiming();
        window.main->sessions().loadSession (thirtyFile);
        window.settle();
        state.ResumeTiming();
        total += window.measure ([&] { window.main->sessions().loadSession (emptyFile); });
    }

    report (state, total);
}

void BM_AutosaveFifty (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestStereoGain", 50);
    double total = 0.0;

    for (auto _ : state)
        total += window.measure ([&] { window.main->sessions().autosaveSession(); });

    report (state, total);
}

void BM_UndoSnapshotFifty (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestStereoGain", 50);
    double total = 0.0;

    for (auto _ : state)
    {
        const auto channels = window.kit.engine.channelsInUse.load();
        total += window.measure ([&] {
            window.main->channels().addChannels (-1, false, 1);
            test::pumpUntil ([&] { return window.kit.engine.channelsInUse.load() > channels; }, 20000);
        });
    }

    report (state, total);
}

void BM_RemoteChannelSheetSlowChild (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestSlowControls", 1);
    double total = 0.0;

    for (auto _ : state)
    {
        total += window.measure ([&] { window.actForPhone (R"({"action": "channel", "channel": 0})"); });
        state.PauseTiming();
        // Asked again next time: the quiet list forgets children that go.
        window.main->slots().removePlugin (0, 0);
        window.insertOnChannels ("OrvelTestSlowControls", 1);
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_RemoteControlSlowChild (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestSlowControls", 1);
    double total = 0.0;

    for (auto _ : state)
    {
        total += window.measure ([&] {
            window.actForPhone (R"({"action": "control", "channel": 0, "slot": 0, "id": 0, "value": 0.5})");
        });
        state.PauseTiming();
        window.main->slots().removePlugin (0, 0);
        window.insertOnChannels ("OrvelTestSlowControls", 1);
        state.ResumeTiming();
    }

    report (state, total);
}

void BM_TempoKeyStoppedChild (benchmark::State& state)
{
    SandboxedWindow window;
    window.insertOnChannels ("OrvelTestStereoGain", 1);
    auto& engine = window.kit.engine;
    auto* slot = engine.mixer().getChain (0)->getSlot (0);
    juce::String name;
    bool isMs = false;
    const auto param = slot != nullptr && slot->processor != nullptr
                           ? test::offMessageThreadValue ([&] { return findTempoParameter (*slot->processor, name, isMs); })
                           : -1;

    if (param < 0)
    {
        state.SkipWithError ("the test plug-in's delay time was not found");
        return;
    }

    auto& key = engine.userKeys.keys[0];
    key.kind = UserKey::Kind::tap;
    key.tempoTargets = { { slot->uid, param, name, isMs, 1.0 } };
    double total = 0.0, series = 0.0;

    // Four taps half a second apart (by the key's clock), each series a new one.
    for (auto _ : state)
    {
        series += 10000.0;
        total += window.measure ([&] {
            withChildStopped (window, 0, [&] {
                for (int tap = 0; tap < 4; ++tap)
                {
                    window.main->userKeyCommands().pressUserKey (0, series + tap * 500.0);
                    window.main->userKeyCommands().releaseUserKey (0);
                }
            });
            test::pumpUntil ([&] { return engine.userKeys.getNumTempoSetsPending() == 0; }, 20000);
        });
    }

    report (state, total);
}

void BM_HomeScreenDeviceList (benchmark::State& state)
{
    const test::ScopedJackServer jack (48000, 256);

    if (! jack.isRunning())
    {
        state.SkipWithError ("no JACK server with the dummy driver could be started");
        return;
    }

    test::MainComponentKit kit;
    auto main = kit.make();
    main->heartbeat().setHeartbeatRunning (false);
    main->home().showHomeScreen();
    StallProbe probe;
    double total = 0.0;

    for (auto _ : state)
    {
        const auto scans = main->devices().getDeviceScanner().getScanCount();
        probe.start();
        main->home().showHomeScreen();
        test::pumpUntil ([&] { return main->devices().getDeviceScanner().getScanCount() > scans; }, 10000);
        total += probe.stop();
    }

    report (state, total);
}
} // namespace

BENCHMARK (BM_HangingPluginInsert)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_HangingPluginStateForAutosave)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_HangingPluginRestart)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_MoveStoppedChild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_SideChainTickStoppedChild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DeviceRestartStoppedChild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_SafeModeStartThirty)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_OpenSessionThreeHanging)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_DuplicateChannelHanging)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ReplaceSessionThirty)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_AutosaveFifty)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_UndoSnapshotFifty)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_RemoteChannelSheetSlowChild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_RemoteControlSlowChild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_TempoKeyStoppedChild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_HomeScreenDeviceList)->Unit (benchmark::kMillisecond)->Iterations (10);
