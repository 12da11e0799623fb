// The window's one-action desk switch against a WING on loopback.
#include "desks/DeskFactory.h"
#include "desks/testdesk/WingTable.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "setup/DeskSettings.h"
#include "setup/DeskSwitch.h"
#include "setup/WingPanelTestSupport.h"
#include "show/VolunteerView.h"

#include <gtest/gtest.h>

#include <future>

namespace tarvik
{
namespace
{
/** A WING whose first channels hear the desk's local inputs. */
test::WingModel wingWith (int channels)
{
    auto model = test::WingModel::blank();
    for (int c = 0; c < channels; ++c)
    {
        model.channels[(size_t) c].grp = "LCL";
        model.channels[(size_t) c].in = c + 1;
    }
    return model;
}

/** One action posted to the phone remote the way a phone does, from a thread
    of its own; the answer's body as JSON (void when none came). */
std::future<juce::var> postAction (int port, const juce::String& pin, const juce::String& body)
{
    return std::async (std::launch::async, [port, pin, body]
    {
        juce::StreamingSocket socket;
        if (! socket.connect ("127.0.0.1", port, 2000))
            return juce::var();

        const auto request = "POST /api/action HTTP/1.1\r\nHost: 127.0.0.1\r\nx-orvel-pin: " + pin
                             + "\r\nContent-Type: application/json\r\nContent-Length: " + juce::String ((int) body.getNumBytesAsUTF8())
                             + "\r\n\r\n" + body;
        socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());

        juce::MemoryOutputStream reply;
        char buffer[4096];
        while (socket.waitUntilReady (true, 20000) == 1)
        {
            const auto n = socket.read (buffer, (int) sizeof (buffer), false);
            if (n <= 0)
                break;
            reply.write (buffer, (size_t) n);
        }

        return juce::JSON::parse (reply.toString().fromFirstOccurrenceOf ("\r\n\r\n", false, false));
    });
}

/** A main component whose settings hold a WING set up over the network. */
struct MainComponentDesk : testing::Test
{
    MainComponentDesk()
    {
        test::loadWing (desk, wingWith (8));
        component = kit.make();
        component->desks().setDeskPort (desk.getPort());
    }

    void saveDesk (int channels = 8)
    {
        // Read as the desk pages read it: off the window's thread.
        juce::ValueTree original;
        juce::String error;
        bool read = false;
        test::offMessageThread ([&]
        {
            remote::OscLink link (desk.getIp(), desk.getPort());
            read = remote::makeDesk ("WING")->readState (link, original, error, {});
        });
        ASSERT_TRUE (read) << error;
        kit.settings->setValue (originalRoutingKey ("wing", "S1"),
                                original.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        kit.settings->setValue (lastChannelKey ("wing", "S1"), channels);
        writeSwitchDesk (*kit.settings, { "WING", "wing", desk.getIp(), "S1", "FOH WING" });
    }

    /** The desk as set up and through the computer: its switch and every
        set-up channel's Alt source on. */
    void deskThrough (int channels)
    {
        desk.setValue ("/io/altsw", remote::OscArg::ofInt (1));
        for (int ch = 1; ch <= channels; ++ch)
            desk.setValue ("/ch/" + juce::String (ch) + "/in/set/altsrc", remote::OscArg::ofInt (1));
    }

    /** Runs the switch and waits for its banner. */
    void switchAndWait (bool through)
    {
        component->desks().switchDesk (through);
        ASSERT_TRUE (test::pumpUntil ([this] { return ! component->desks().isDeskSwitchRunning(); }, 20000));
        test::pumpFor (20); // the posted result
    }

    juce::StringArray actions() const
    {
        juce::StringArray labels;
        for (auto* b : component->views().banner.getActionButtons())
            labels.add (b->getButtonText());
        return labels;
    }

    test::TestDesk desk;
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
};

TEST_F (MainComponentDesk, deskOnlyStaysUpOfferingBackThroughWhichSwitchesBackForTwelveSeconds)
{
    saveDesk();
    desk.setValue ("/io/altsw", remote::OscArg::ofInt (1));

    switchAndWait (false);
    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "FOH WING: desk only");
    EXPECT_EQ (banner.getDetail(), "Every channel listens to its own mic. Orvel Rack is bypassed.");
    EXPECT_EQ (banner.getTone(), RouteBanner::problem);
    EXPECT_EQ (banner.getCountdownMs(), 0) << "stays until closed";
    EXPECT_EQ (actions(), juce::StringArray ("Back through Orvel Rack"));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 0);
    EXPECT_FALSE (kit.settings->getBoolValue ("remote.deskThrough", true));

    banner.getActionButtons()[0]->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return banner.getHeadline().endsWith ("through Orvel Rack"); }, 20000));
    EXPECT_EQ (banner.getHeadline(), "FOH WING: through Orvel Rack");
    EXPECT_EQ (banner.getTone(), RouteBanner::good);
    EXPECT_EQ (banner.getCountdownMs(), 12000);
    EXPECT_EQ (actions(), juce::StringArray ("Desk only"));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 1);
    EXPECT_TRUE (kit.settings->getBoolValue ("remote.deskThrough", false));
}

TEST_F (MainComponentDesk, aSwitchTheDeskDidNotConfirmLeavesTheStoredStateAndOffersTheDeskSetup)
{
    struct Case
    {
        const char* what;
        bool saved;
        const char* detailStart;
    };

    for (const auto& c : { Case { "nothing saved", false, "Orvel Rack hasn't set up a desk" },
                           Case { "a silent desk", true, "No answer from the FOH WING at 127.0.0.1. " } })
    {
        if (c.saved)
        {
            saveDesk();
            desk.goSilentAfterQueries (0);
        }
        kit.settings->setValue ("remote.deskThrough", "1");

        switchAndWait (false);
        const auto& banner = component->views().banner;
        EXPECT_EQ (banner.getHeadline(), "Couldn't switch the desk") << c.what;
        EXPECT_TRUE (banner.getDetail().startsWith (c.detailStart)) << banner.getDetail();
        EXPECT_EQ (banner.getTone(), RouteBanner::problem);
        EXPECT_EQ (actions(), juce::StringArray ("Open the desk setup"));
        EXPECT_EQ (kit.settings->getValue ("remote.deskThrough"), "1") << c.what;
    }
}

TEST_F (MainComponentDesk, theSwitchRunsOffTheMessageThreadAndASecondPressWaits)
{
    saveDesk();
    desk.goSilentAfterQueries (0); // the switch waits out both of its tries

    component->desks().switchDesk (true);
    EXPECT_TRUE (component->desks().isDeskSwitchRunning()) << "the call came back before the desk answered";
    component->desks().switchDesk (false);
    EXPECT_EQ (component->views().banner.getHeadline(), "Couldn't switch the desk");
    EXPECT_TRUE (component->views().banner.getDetail().contains ("the desk is still busy"));

    // Closing the window while the switch runs waits for it instead of
    // cutting it off, and its result finds no window.
    component.reset();
    EXPECT_EQ (WingPanel::Job::countAdopted(), 0);
    EXPECT_EQ (desk.countSets ("/io/altsw"), 1) << "the refused press sent nothing";
}
TEST_F (MainComponentDesk, whileVolunteerModeIsLockedTheBannersOfferOnlyTheDesksOwnSwitch)
{
    kit.settings->setValue ("volunteer.pinHash", hashEngineerPin ("2468"));
    component->volunteer().setVolunteerLocked (true);
    const auto& banner = component->views().banner;

    // Nothing set up yet: the desk set-up the failure offers stays closed.
    switchAndWait (false);
    EXPECT_EQ (banner.getHeadline(), "Couldn't switch the desk");
    EXPECT_TRUE (banner.getOfferedActions().isEmpty());

    saveDesk();
    switchAndWait (false);
    EXPECT_EQ (banner.getHeadline(), "FOH WING: desk only");
    EXPECT_EQ (banner.getOfferedActions(), juce::StringArray ("Back through Orvel Rack"));

    banner.getActionButtons()[0]->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return banner.getHeadline().endsWith ("through Orvel Rack"); }, 20000));
    EXPECT_EQ (banner.getOfferedActions(), juce::StringArray ("Desk only"));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 1);
}

/** The window with its phone remote running on loopback. */
struct MainComponentDeskRemote : MainComponentDesk
{
    MainComponentDeskRemote()
    {
        component.reset();
        component = kit.make();
        component->desks().setDeskPort (desk.getPort());
        EXPECT_TRUE (component->remote().setRemoteEnabled (true));
    }

    /** Posts the action and pumps the message thread until the phone has its
        answer; sawSwitchRunning tells whether the window, between its
        messages, saw the desk switch still at work. */
    juce::var act (const juce::String& body)
    {
        auto& server = component->remote().getRemoteServer();
        auto answer = postAction (server.getPort(), server.getPin(), body);
        sawSwitchRunning = false;
        EXPECT_TRUE (test::pumpUntil ([&]
                                      {
                                          sawSwitchRunning = sawSwitchRunning || component->desks().isDeskSwitchRunning();
                                          return answer.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
                                      },
                                      30000));
        return answer.get();
    }

    bool sawSwitchRunning = false;

    juce::var state() { return juce::JSON::parse (component->remote().getRemoteState()); }

    test::ScopedEnvironment listen { "ORVEL_REMOTE_LISTEN", "127.0.0.1" };
};

struct PhoneSwitchCase
{
    const char* what;
    int channels;     // set up and saved
    int replyDelayMs; // each answer of the desk leaves this much later
    const char* lostAddress;
    const char* answer;
};

class MainComponentDeskPhone : public MainComponentDeskRemote, public testing::WithParamInterface<PhoneSwitchCase>
{
};

// The phone's Desk hold: the switch runs on a desk job while the window goes
// on; the phone gets what the desk confirmed when the job ends within the
// action's wait, else "Switching the desk…" and the next state tells.
TEST_P (MainComponentDeskPhone, theDeskActionRunsOffTheWindowAndAnswersWithWhatTheDeskDid)
{
    const auto& c = GetParam();
    test::loadWing (desk, wingWith (c.channels));
    saveDesk (c.channels);
    deskThrough (c.channels);
    kit.settings->setValue ("remote.deskThrough", "1");
    if (c.lostAddress != nullptr)
        desk.ignoreWritesTo (c.lostAddress);
    desk.setReplyDelayMs (c.replyDelayMs);

    // While a slow desk is being told, the window goes on with its messages.
    const auto answer = act (R"({"action": "desk", "on": false})");
    if (c.replyDelayMs > 0)
    {
        EXPECT_TRUE (sawSwitchRunning) << c.what << ": the window waited for the desk";
    }

    EXPECT_TRUE ((bool) answer["ok"]) << c.what << ": " << answer["message"].toString();
    EXPECT_EQ (answer["message"].toString(), juce::String (juce::CharPointer_UTF8 (c.answer))) << c.what;

    // What the desk took shows at the next state and on the window's banner.
    ASSERT_TRUE (test::pumpUntil ([this] { return ! component->desks().isDeskSwitchRunning(); }, 30000));
    ASSERT_TRUE (test::pumpUntil ([this] { return ! (bool) state()["desk"]["through"]; }, 5000)) << c.what;
    EXPECT_FALSE (kit.settings->getBoolValue ("remote.deskThrough", true));
    EXPECT_EQ (desk.getValue ("/io/altsw")->intValue, 0);
    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "FOH WING: desk only") << c.what;
    EXPECT_TRUE (banner.getOfferedActions().isEmpty());
    if (c.lostAddress != nullptr)
    {
        EXPECT_TRUE (banner.getDetail().startsWith ("The FOH WING switched to its own mics, but channel 3 did not follow.")) << banner.getDetail();
    }
}

const PhoneSwitchCase phoneSwitchCases[] = {
    { "a desk that answers", 8, 0, nullptr, "Desk only: every channel on its own mic" },
    { "a channel that does not follow", 8, 0, "/ch/3/in/set/altsrc", "Desk only: every channel on its own mic, but channel 3 did not follow" },
    { "40 channels answering in 100 ms", 40, 100, nullptr, "Switching the desk\xe2\x80\xa6" },
};

INSTANTIATE_TEST_SUITE_P (Desks, MainComponentDeskPhone, testing::ValuesIn (phoneSwitchCases),
                          [] (const auto& info) { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

// The volunteer view's Desk button: pressed twice (arm, then go), the window
// comes back at once and the banner tells what the desk took, channels that
// stayed behind named.
TEST_F (MainComponentDesk, theVolunteerDeskButtonRunsOffTheWindowAndReportsAChannelLeftBehind)
{
    saveDesk();
    deskThrough (8);
    desk.ignoreWritesTo ("/ch/5/in/set/altsrc");
    kit.settings->setValue ("remote.deskThrough", "1");
    kit.settings->setValue ("volunteer.pinHash", hashEngineerPin ("2468"));
    component->volunteer().setVolunteerLocked (true);

    auto& button = component->views().volunteerView.getDeskButton();
    button.onClick();
    button.onClick();
    EXPECT_TRUE (component->desks().isDeskSwitchRunning()) << "the press came back before the desk answered";

    ASSERT_TRUE (test::pumpUntil ([this] { return ! component->desks().isDeskSwitchRunning(); }, 30000));
    ASSERT_TRUE (test::pumpUntil ([this] { return component->views().banner.getHeadline().isNotEmpty(); }));
    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "FOH WING: desk only");
    EXPECT_TRUE (banner.getDetail().startsWith ("The FOH WING switched to its own mics, but channel 5 did not follow.")) << banner.getDetail();
    EXPECT_EQ (banner.getTone(), RouteBanner::problem);
    EXPECT_FALSE (kit.settings->getBoolValue ("remote.deskThrough", true)) << "the desk switched";
    EXPECT_FALSE (component->remote().buildStatusSnapshot().deskThrough);
}

// A switch on the desk a desk page is reading waits for the read to end:
// the two never talk to the desk at once.
TEST_F (MainComponentDesk, aSwitchWaitsForTheDeskPageWorkOnTheSameDesk)
{
    saveDesk();
    desk.setWingDiscoveryAnswer ("WING,127.0.0.1,FOH,wing-compact,S1,3.0.5");
    desk.setReplyDelayMs (2); // a read of some hundred answers
    kit.settings->setValue ("wing.ip", desk.getIp());
    component->desks().setDeskNetwork (test::loopbackNetwork ({ &desk }, { { "S1", desk.getPort() } }, true));
    desk.clearLog();

    juce::String family ("WING");
    juce::Component::SafePointer<juce::DialogWindow> dialog (component->desks().showDeskNetworkPage (0, family));
    ASSERT_NE (dialog, nullptr);
    auto* panel = dynamic_cast<WingPanel*> (dialog->getContentComponent());
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (test::pumpUntil ([panel] { return panel->stage == WingPanel::Stage::reading; }, 10000));

    component->desks().switchDesk (false);
    ASSERT_TRUE (test::pumpUntil ([this] { return ! component->desks().isDeskSwitchRunning(); }, 30000));
    ASSERT_TRUE (test::pumpUntil ([this] { return component->views().banner.getHeadline().isNotEmpty(); }));
    EXPECT_EQ (component->views().banner.getHeadline(), "FOH WING: desk only");

    // Each exchange has a link (a sender port) of its own: the switch's
    // first datagram comes after the read's last.
    const auto log = desk.getLog();
    int switchPort = 0;
    for (const auto& d : log)
        if (d.decoded && d.message.address == "/io/altsw" && ! d.message.arguments.empty())
            switchPort = switchPort == 0 ? d.senderPort : switchPort;
    ASSERT_NE (switchPort, 0);

    double switchStart = 0, othersEnd = 0;
    for (const auto& d : log)
    {
        if (d.senderPort == switchPort)
            switchStart = switchStart == 0 ? d.timeMs : switchStart;
        else
            othersEnd = juce::jmax (othersEnd, d.timeMs);
    }
    EXPECT_GT (switchStart, othersEnd) << "the switch talked to the desk while the page read it";
    EXPECT_GT (log.size(), 100u);

    delete dialog.getComponent();
}

} // namespace
} // namespace tarvik
