// Audio devices that come and go, played as sequences of device lists on
// the controller: holds, restores, new devices and the banners they show.
#include "engine/AudioEngine.h"
#include "mainwindow/DeviceChanges.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik
{
namespace
{
// A key is the device type and the device name joined by a bar. Banners show the name part, so
// this laptop key appears as "HDA Intel PCH", while a recognised desk appears under its full
// product name. By name alone only the first of the three counts as a desk.
constexpr const char* wing = "ALSA|Behringer WING";
constexpr const char* laptop = "ALSA|HDA Intel PCH";
constexpr const char* studio = "ALSA|Studio 18";

/** The world the controller sees: a device list and an open device the
    test sets, a clock it moves, and every banner and report recorded. */
struct FakeHost final : DeviceChanges::Host
{
    // The controller reads the list and the open device through the host while it handles a
    // change. Setting these fields does nothing by itself: a test has to call deviceListChanged,
    // as change() does, before anything reacts.
    juce::StringArray devices;
    juce::String open;
    bool running = true;
    juce::StringArray manualDesks;
    std::map<juce::String, std::pair<int, int>> counts; // per key, else 8 by 8
    // Milliseconds. The clock moves only when a test moves it, so the settle and stall times are
    // exact and no test has to sleep.
    double clock = 1000.0;
    bool deskMode = true;
    // While this holds text, openDevice leaves the open device as it was and hands the text to its
    // callback. Empty means the device opens.
    juce::String refuse;                                // openDevice's error text

    struct Shown
    {
        int tone;
        juce::String headline, detail;
        std::vector<RouteBanner::Action> actions;
        int seconds;
    };
    std::vector<Shown> banners;
    int undoSnapshots = 0, undos = 0, guides = 0, enables = 0, closes = 0, settingsShown = 0;

    // The callback runs before this returns, so whatever the controller does at once with a new
    // list is finished when change() comes back, and tests can check it on the next line.
    void listDevices (std::function<void (const juce::StringArray&)> done) override { done (devices); }
    juce::String openDeviceKey() override { return open; }
    bool isOpenDeviceRunning() override { return open.isNotEmpty() && running; }
    InterfaceInfo identify (const juce::String& key) override
    {
        auto info = identifyInterface (deviceNameOfKey (key));

        // The user's choice only lifts a generic device to a desk; a device already recognised by
        // name keeps its kind. The empty key stands for no open device and stays out of the
        // lookup.
        if (info.kind == InterfaceKind::generic && key.isNotEmpty() && manualDesks.contains (key))
            info.kind = InterfaceKind::desk;

        return info;
    }
    void channelCounts (int& inputs, int& outputs) override
    {
        // The counts are looked up by the device that is open now. A key without an entry gives 8
        // by 8, which is where the "(8 in / 8 out)" in the expected headlines comes from.
        const auto found = counts.find (open);
        inputs = found != counts.end() ? found->second.first : 8;
        outputs = found != counts.end() ? found->second.second : 8;
    }
    void openDevice (const juce::String& key, std::function<void (const juce::String&)> done) override
    {
        // The open device changes before the callback runs, so the callback already sees the new
        // one. No change message follows from here; a test that needs one sends it with change().
        if (refuse.isEmpty())
            open = key;

        done (refuse);
    }
    void enableAllChannels() override { ++enables; }
    void closeDevice() override
    {
        ++closes;
        open = {};
    }
    void showBanner (int tone, const juce::String& headline, const juce::String& detail,
                     std::vector<RouteBanner::Action> actions, int seconds) override
    {
        banners.push_back ({ tone, headline, detail, std::move (actions), seconds });
    }
    void showRoutingReport (const juce::String& headline, const RoutingResult& result, bool offerMix) override
    {
        std::vector<RouteBanner::Action> actions;

        // This offer has no callback, so press() returns false for it and tests can only count it.
        // The tone of -1 below marks a banner that came from a routing report.
        if (offerMix)
            actions.push_back ({ "Mix in Orvel Rack instead", {} });

        banners.push_back ({ -1, headline, result.summary, std::move (actions), 0 });
    }
    void showDeskGuide() override { ++guides; }
    void showAudioSettings() override { ++settingsShown; }
    void refreshWelcomeAudio() override {}
    bool isDeskRoutingMode() override { return deskMode; }
    void takeRoutingUndo() override { ++undoSnapshots; }
    void undoRouting() override { ++undos; }
    double now() override { return clock; }

    juce::String lastHeadline() const { return banners.empty() ? juce::String() : banners.back().headline; }

    /** Runs the action of the last banner with the label; false when it has none. */
    bool press (const juce::String& label)
    {
        // At least one banner must have been shown, since back() on an empty vector is undefined.
        for (auto& action : banners.back().actions)
            if (action.label == label && action.callback != nullptr)
            {
                // The callback is copied before it runs because it may show another banner. That
                // push can reallocate the vector and destroy the action the loop variable refers
                // to, together with the function being called.
                auto callback = action.callback;
                callback();
                return true;
            }

        return false;
    }
};

/** The controller on an engine of 8 channels routed one to one for the
    WING, which is open and known. */
struct DeviceChangesTest : testing::Test
{
    DeviceChangesTest()
    {
        // The engine is prepared and routed first, then the devices and the current key are set,
        // and rememberDevices comes last. It takes the laptop and the WING as already known, so a
        // later list brings in only what a test adds to it.
        engine.prepare (48000.0, 256, 8, 8);
        engine.mixer().setChannelCount (8);
        autoRouteOneToOne (engine, 8, 8);
        host.devices = { laptop, wing };
        host.open = wing;
        currentKey = wing;
        changes.rememberDevices();
    }

    /** The device list and the open device change, as one change message. */
    void change (juce::StringArray devices, const juce::String& open)
    {
        host.devices = std::move (devices);
        host.open = open;
        changes.deviceListChanged();
    }

    /** The clock moves on by ms, one tick. */
    void after (int ms)
    {
        // The clock moves before the tick, so the tick sees the time as already passed. A long
        // wait is still a single tick: after (1100) is not eleven steps of 100.
        host.clock += ms;
        changes.tick();
    }

    bool held() const { return engine.outputsSilenced.load(); }
    bool isOneToOne() const { return engine.getRoutingMode() == RoutingMode::oneToOne; }

    AudioEngine engine;
    juce::PropertySet settings;
    FakeHost host;
    juce::String currentKey, awaitedKey;
    bool autoRoute = true, autoSwitch = true;
    juce::ValueTree store { "DeviceRouting" };
    // The controller works on the fixture's own variables: tests write currentKey or autoRoute
    // directly and read awaitedKey back. It is declared last so that all it refers to is built
    // before it and destroyed after it.
    DeviceChanges changes { host, engine, settings, { currentKey, awaitedKey, autoRoute, autoSwitch, store } };
};

TEST_F (DeviceChangesTest, unpluggingTheDeskHoldsEveryOutputAndItsReturnRestoresItsRouting)
{
    // The desk goes; the computer falls back to its own device.
    change ({ laptop }, laptop);
    EXPECT_FALSE (held()) << "nothing happens before the change settles";
    // A wait of exactly settleMs is enough; the limit itself counts as settled.
    after (DeviceChanges::settleMs);
    EXPECT_TRUE (held());
    EXPECT_EQ (awaitedKey, wing);
    EXPECT_EQ (host.lastHeadline(), "Lost Behringer WING");
    EXPECT_EQ (host.banners.back().tone, RouteBanner::problem);
    EXPECT_EQ (host.banners.back().seconds, 0);
    ASSERT_EQ (host.banners.back().actions.size(), 1u);
    EXPECT_EQ (host.banners.back().actions[0].label, "Use HDA Intel PCH instead");
    EXPECT_TRUE (isOneToOne()) << "the routing stays as it was";
    EXPECT_TRUE (hasDeviceRouting (store, wing)) << "the desk's routing was kept when it went";
    EXPECT_FALSE (hasDeviceRouting (store, laptop));

    // The desk's routing is changed by hand meanwhile; the desk comes back.
    engine.channels[2]->directOut = 7;
    // The desk is back in the list but the laptop is still open. The controller asks the host for
    // the desk inside this call, and the next change() plays the message that such an opening
    // brings. The hold is lifted only after that one settles.
    change ({ laptop, wing }, laptop);
    EXPECT_EQ (host.open, wing) << "the awaited desk is switched to at once";
    change ({ laptop, wing }, wing);
    after (DeviceChanges::settleMs);
    EXPECT_FALSE (held());
    EXPECT_EQ (awaitedKey, "");
    EXPECT_EQ (host.lastHeadline(), "Behringer WING is back");
    EXPECT_EQ (host.banners.back().seconds, 20);
    EXPECT_EQ (engine.channels[2]->directOut.load(), 2) << "its stored routing";
    EXPECT_FALSE (hasDeviceRouting (store, laptop)) << "nothing was stored under the computer while held";
    // This is the setting checkLastDesk goes by at start-up to know which desk to wait for.
    EXPECT_EQ (settings.getValue ("lastDesk"), wing);
    // Neither action shows a banner of its own, so both buttons can be pressed on the same last
    // banner.
    ASSERT_TRUE (host.press ("Undo"));
    EXPECT_EQ (host.undos, 1);
    ASSERT_TRUE (host.press ("Desk setup steps"));
    EXPECT_EQ (host.guides, 1);
}

TEST_F (DeviceChangesTest, aFallBackInTwoStepsStaysHeldWhetherTheStepsComeTogetherOrApart)
{
    struct Case
    {
        const char* name;
        int gapMs;
    };

    // With a gap of 100 the loss and the fall back to the laptop settle as one change. With 1000
    // the loss settles first, with no device open, and the laptop then arrives while the outputs
    // are already held. Both must end alike, and in the second the late arrival must not be taken
    // for a new device to route.
    for (const auto& c : { Case { "within the settle time", 100 }, Case { "apart", 1000 } })
    {
        // The fixture is built once for the whole test, so each round puts the hold, the keys, the
        // list and the routing back itself. The host fields are set without a change message, so
        // the controller does not react to the reset.
        engine.outputsSilenced = false;
        awaitedKey = {};
        currentKey = wing;
        host.devices = { laptop, wing };
        host.open = wing;
        changes.rememberDevices();
        autoRouteOneToOne (engine, 8, 8);
        host.banners.clear();

        change ({ laptop }, "");
        after (c.gapMs);
        change ({ laptop }, laptop);
        after (DeviceChanges::settleMs);

        EXPECT_TRUE (held()) << c.name;
        EXPECT_EQ (awaitedKey, wing) << c.name;
        EXPECT_TRUE (host.lastHeadline() == "Lost Behringer WING") << c.name << ": " << host.lastHeadline();
        // Stops the test here if there is no action, since the next line reads the first one.
        ASSERT_FALSE (host.banners.back().actions.empty());
        EXPECT_EQ (host.banners.back().actions[0].label, "Use HDA Intel PCH instead") << c.name;
        EXPECT_TRUE (isOneToOne()) << c.name << ": not rerouted onto the computer";

        // Using this computer plays its own routing (none stored: into the mix).
        ASSERT_TRUE (host.press ("Use HDA Intel PCH instead"));
        EXPECT_FALSE (held()) << c.name;
        EXPECT_EQ (awaitedKey, "") << c.name;
        EXPECT_EQ (engine.getRoutingMode(), RoutingMode::mixed) << c.name;
    }
}

TEST_F (DeviceChangesTest, twoChangesWithinTheSettleTimeAreHandledOnceFromTheKeyBeforeThem)
{
    // The WING stays in the list throughout, so leaving it is a switch and ends in a report, not
    // in a hold. The Studio 18 is open for only 100 ms and never becomes the current device, so
    // nothing is stored under its key.
    change ({ laptop, wing, studio }, studio);
    after (100);
    change ({ laptop, wing, studio }, laptop);
    after (100);
    // Counted from here because a list change may show a banner at once, before it settles. Only
    // what the settling adds matters: one report, and none from a further wait.
    const auto reports = host.banners.size();
    after (DeviceChanges::settleMs);
    EXPECT_EQ (host.banners.size(), reports + 1) << "one report";
    EXPECT_EQ (host.lastHeadline(), "HDA Intel PCH (8 in / 8 out)");
    EXPECT_TRUE (hasDeviceRouting (store, wing)) << "stored under the key before the burst";
    EXPECT_FALSE (hasDeviceRouting (store, studio));
    after (DeviceChanges::settleMs);
    EXPECT_EQ (host.banners.size(), reports + 1);
}

TEST_F (DeviceChangesTest, newDevicesAreRoutedByWhatTheyAreAndTheRoutingMode)
{
    struct Case
    {
        const char* name;
        juce::String key;
        bool deskMode, autoRoute;
        juce::String headline; // empty: no banner
        bool oneToOneAfter, offersMix;
    };

    // A desk is routed one to one even with desk mode off, while a generic device follows the
    // mode. In mixer mode the 8 by 8 mix already suits an 8 by 8 device, so nothing changes and no
    // banner appears. With auto routing off even a desk is left alone. "JACK|WING" is a different
    // key from the WING above, so it has no stored routing, yet it is recognised as the same
    // product.
    for (const auto& c : { Case { "a first WING", "JACK|WING", false, true, "Behringer WING connected (8 in / 8 out)", true, true },
                           Case { "generic, desk mode", studio, true, true, "Studio 18 (8 in / 8 out)", true, true },
                           Case { "generic, mixer mode, fits", studio, false, true, "", false, false },
                           Case { "auto routing off", "JACK|WING", true, false, "", false, false } })
    {
        currentKey = laptop;
        host.open = laptop;
        host.devices = { laptop };
        changes.rememberDevices();
        // Two keys appear twice in the table, and a routing stored under one of them in an earlier
        // round could be restored in place of the automatic one. An empty store prevents that, and
        // starting from the mix means that a one to one result can only come from this round.
        store = juce::ValueTree ("DeviceRouting");
        autoRouteToMix (engine, 8, 8);
        host.deskMode = c.deskMode;
        autoRoute = c.autoRoute;
        host.banners.clear();
        // The test picks the open device itself, so the controller must not switch on its own.
        autoSwitch = false;

        change ({ laptop, c.key }, c.key);
        after (DeviceChanges::settleMs);

        if (c.headline.isEmpty())
            EXPECT_TRUE (host.banners.empty()) << c.name << ": " << host.lastHeadline();
        else
            EXPECT_EQ (host.lastHeadline(), c.headline) << c.name;

        EXPECT_EQ (isOneToOne(), c.oneToOneAfter) << c.name;

        if (! host.banners.empty())
            EXPECT_EQ (host.banners.back().actions.size(), c.offersMix ? 1u : 0u) << c.name;
    }

    autoSwitch = true;
}

TEST_F (DeviceChangesTest, aDeskConnectedWhileAnotherIsInUseIsOfferedAndAGenericDeviceSwitchesAtOnce)
{
    const auto x32 = "ALSA|X32";
    // The current device is a desk, so the newcomer is only offered and the WING stays open. There
    // is no after() here: the offer comes with the list change itself, without waiting for it to
    // settle.
    change ({ laptop, wing, x32 }, wing);
    EXPECT_EQ (host.open, wing);
    EXPECT_EQ (host.lastHeadline(), "Behringer X32 connected");
    EXPECT_EQ (host.banners.back().detail, "Orvel Rack is using Behringer WING. Switch to the new desk?");
    EXPECT_EQ (host.banners.back().seconds, 30);
    ASSERT_TRUE (host.press ("Switch to it"));
    EXPECT_EQ (host.open, x32);

    // On a generic device a desk is switched to at once; a refusal says so.
    currentKey = laptop;
    host.open = laptop;
    host.refuse = "The device would not open.";
    // The WING and the X32 were in the list before, which leaves the M32 as the only newcomer and
    // the one the headline names. The host refuses, so the laptop stays open.
    change ({ laptop, wing, x32, "ALSA|M32" }, laptop);
    EXPECT_EQ (host.lastHeadline(), "Couldn't switch to M32");
    EXPECT_EQ (host.banners.back().detail, "The device would not open.");
    ASSERT_TRUE (host.press ("Audio settings"));
    EXPECT_EQ (host.settingsShown, 1);
}

TEST_F (DeviceChangesTest, aManualDeskIsHeldWhenLostAndTheLastDeskIsWaitedForOnlyWithDirectOuts)
{
    const auto box = "ALSA|Stage Box 16";
    // The name alone would make this a generic device. Being listed here gives it the desk kind,
    // and with that the hold when it is lost.
    host.manualDesks = { box };
    currentKey = box;
    host.devices = { laptop, box };
    host.open = box;
    changes.rememberDevices();

    change ({ laptop }, laptop);
    after (DeviceChanges::settleMs);
    EXPECT_TRUE (held());
    EXPECT_EQ (host.lastHeadline(), "Lost Stage Box 16");

    // At start-up on the computer's device, the last desk missing.
    struct Case
    {
        const char* name;
        bool directOuts, listed;
        bool heldAfter;
        juce::String openAfter;
    };

    // Waiting makes sense only when channels play straight to a desk's outputs. Without direct
    // outs nothing happens even though lastDesk is set. With them, a missing desk holds the
    // outputs and the laptop stays open, while a desk that is in the list is opened at once with
    // no hold.
    for (const auto& c : { Case { "no direct out", false, false, false, laptop }, Case { "missing", true, false, true, laptop },
                           Case { "there", true, true, false, wing } })
    {
        engine.outputsSilenced = false;
        host.banners.clear();
        currentKey = laptop;
        host.open = laptop;
        host.devices = c.listed ? juce::StringArray { laptop, wing } : juce::StringArray { laptop };
        settings.setValue ("lastDesk", wing);
        // The casts give both branches the type void, which the conditional needs, and drop the
        // results.
        c.directOuts ? (void) autoRouteOneToOne (engine, 8, 8) : (void) autoRouteToMix (engine, 8, 8);

        // Acts within the call, so no settle time is needed before the checks.
        changes.checkLastDesk();
        EXPECT_EQ (held(), c.heldAfter) << c.name;
        EXPECT_EQ (host.open, c.openAfter) << c.name;

        if (c.heldAfter)
        {
            EXPECT_EQ (host.lastHeadline(), "Waiting for Behringer WING") << c.name;
            EXPECT_EQ (awaitedKey, wing);
            ASSERT_TRUE (host.press ("Use this computer instead"));
            EXPECT_FALSE (held());
            EXPECT_EQ (awaitedKey, "");
        }
    }
}

TEST_F (DeviceChangesTest, anOpenDeviceThatStopsRunningBlocksIsClosedAfterASecond)
{
    // No audio callback runs in the test, so the running flag and the block counter are set by
    // hand. The first tick lets the controller take note of the count it will compare with later.
    engine.running = true;
    engine.deviceBlocks = 5;
    after (100);

    // Blocks flow: nothing is looked at.
    for (int i = 0; i < 40; ++i)
    {
        // Forty rounds of 100 ms make four seconds, well past the one second limit, but the
        // counter moves before each tick, so the second never builds up.
        ++engine.deviceBlocks;
        after (100);
    }
    EXPECT_EQ (host.closes, 0);

    // No block for a second while it still runs: it is looked at, not closed.
    after (1100);
    EXPECT_EQ (host.closes, 0);

    // It no longer runs: closed, and the change goes down the loss road.
    host.running = false;
    after (1100);
    EXPECT_EQ (host.closes, 1);
    // closeDevice only clears the open key in the fake, so the change message that follows a
    // closed device is sent by hand.
    change ({ laptop }, "");
    after (DeviceChanges::settleMs);
    EXPECT_TRUE (held()) << "a known device that stopped is a lost desk";
    engine.running = false;
}

} // namespace
} // namespace tarvik
