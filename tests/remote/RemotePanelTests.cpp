// The remote panel against a real server on loopback, with the computer's
// addresses and the clock given by the test: what refresh reads, the QR code
// it keeps or makes again, the PIN, the switch, the layout, and the pixels in
// the Dark and the Bright skin.
#include "remote/RemotePanel.h"

#include "QrDecode.h"
#include "RemoteServerFixture.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"
#include "ui/UiKit.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::FakeRemoteHost;

juce::IPAddress ip (const char* text) { return juce::IPAddress (juce::String (text)); }
juce::Colour inSkin (int skin, juce::uint32 design) { return juce::Colour (orvelui::remapColour (skin, design)); }

/** Keeps a rendered panel under the build folder for a look afterwards. */
void keepPicture (const juce::Image& picture, const juce::String& name)
{
    const auto file = test::buildFolder().getChildFile ("remote-panel/" + name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
}

constexpr juce::uint32 tileDesign = RemotePanel::tileDesign;
constexpr juce::uint32 lightAccentDesign = 0xfff5dda2, mintDesign = 0xff7fe0bd, dimDesign = 0xffa9a296;
constexpr juce::uint32 amberDesign = 0xffe7a33e, textDesign = 0xffeee9e0;

/** A server on 127.0.0.1 (any free port, or the range given) whose computer
    has the addresses in local, on a clock the test moves, and a panel on it. */
class RemotePanelTest : public testing::Test
{
protected:
    RemotePanelTest() { orvelui::initUiKit(); }

    ~RemotePanelTest() override
    {
        panel.reset();
        orvelui::setSkin (0);
    }

    void makeServer (int firstPort = 0, int lastPort = 0)
    {
        RemoteServer::Options options;
        options.firstPort = firstPort;
        options.lastPort = lastPort;
        options.listenAddress = "127.0.0.1";
        options.clock = [this] { return clock.load(); };
        options.localAddresses = [this] { return local; };
        panel.reset();
        server = std::make_unique<RemoteServer> (host, options);
        server->setPin ("1234");
    }

    void startServerAndPanel()
    {
        makeServer();
        ASSERT_TRUE (server->start());
        panel = std::make_unique<RemotePanel> (*server, settings);
    }

    juce::String address (const char* ip) const { return "http://" + juce::String (ip) + ":" + juce::String (server->getPort()); }

    std::string stateStatus (const std::string& pin)
    {
        return test::statusLine (test::exchangeOnce (server->getPort(), test::getRequest ("/api/state", "x-orvel-pin: " + pin)));
    }

    int countIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                    ++n;
            }

        return n;
    }

    FakeRemoteHost host;
    std::atomic<juce::uint32> clock { 5000 };
    juce::Array<juce::IPAddress> local { ip ("192.168.1.23") };
    juce::PropertySet settings;
    std::unique_ptr<RemoteServer> server;
    std::unique_ptr<RemotePanel> panel;
};

TEST_F (RemotePanelTest, theSwitchAndNewPinFollowTheServerWithoutTellingAnyone)
{
    makeServer();
    panel = std::make_unique<RemotePanel> (*server, settings);
    int told = 0;
    panel->onEnabledChanged = [&told] (bool) { ++told; };

    EXPECT_EQ (panel->getWidth(), RemotePanel::panelWidth);
    EXPECT_EQ (panel->getHeight(), RemotePanel::panelHeight);
    EXPECT_FALSE (panel->getSwitch().getToggleState());
    EXPECT_FALSE (panel->getNewPinButton().isEnabled()) << "no new PIN while off";
    EXPECT_TRUE (panel->getAddresses().isEmpty());
    EXPECT_FALSE (panel->getQrImage().isValid());
    EXPECT_FALSE (panel->getLayout().off.isEmpty()) << "the off text";

    ASSERT_TRUE (server->start());
    panel->refresh();
    EXPECT_TRUE (panel->getSwitch().getToggleState());
    EXPECT_TRUE (panel->getNewPinButton().isEnabled());
    EXPECT_EQ (panel->getAddresses(), juce::StringArray (address ("192.168.1.23")));
    EXPECT_TRUE (panel->getQrImage().isValid());
    EXPECT_TRUE (panel->getLayout().off.isEmpty());

    // Switched off elsewhere: the addresses go and the off text comes back.
    server->stop();
    panel->refresh();
    EXPECT_FALSE (panel->getSwitch().getToggleState());
    EXPECT_FALSE (panel->getNewPinButton().isEnabled());
    EXPECT_TRUE (panel->getAddresses().isEmpty());
    EXPECT_EQ (panel->getConnected(), 0);
    EXPECT_FALSE (panel->getQrImage().isValid());
    EXPECT_FALSE (panel->getLayout().off.isEmpty());
    EXPECT_EQ (told, 0) << "refresh never calls onEnabledChanged";
}

TEST_F (RemotePanelTest, theCodeIsKeptWhileTheFirstAddressStaysAndMadeAgainWhenItChanges)
{
    local = { ip ("192.168.1.23"), ip ("10.0.0.5") };
    startServerAndPanel();

    EXPECT_EQ (panel->getAddresses(), juce::StringArray (address ("192.168.1.23"), address ("10.0.0.5")));
    EXPECT_EQ (panel->getLayout().addressValue.getHeight(), 40) << "two lines";
    EXPECT_EQ (panel->getQrText(), address ("192.168.1.23"));

    // What the panel draws is a code a camera reads as the first address.
    const auto drawn = test::renderComponent (*panel);
    EXPECT_EQ (test::decodeQr (drawn.getClippedImage (panel->getLayout().card)), address ("192.168.1.23"));

    const auto first = panel->getQrImage();
    panel->refresh();
    EXPECT_TRUE (panel->getQrImage() == first) << "the same first address keeps the image";

    local = { ip ("10.0.0.5"), ip ("192.168.1.23") };
    panel->refresh();
    EXPECT_EQ (panel->getQrText(), address ("10.0.0.5"));
    EXPECT_FALSE (panel->getQrImage() == first);
    EXPECT_EQ (test::decodeQr (panel->getQrImage()), address ("10.0.0.5"));
}

TEST_F (RemotePanelTest, withoutANetworkAddressThereIsNoCodeTheAmberTextAndADash)
{
    for (const auto& addresses : { juce::Array<juce::IPAddress> {},
                                   juce::Array<juce::IPAddress> { ip ("127.0.0.1"), ip ("169.254.7.9") } })
    {
        local = addresses;
        startServerAndPanel();
        const auto layout = panel->getLayout();

        EXPECT_TRUE (panel->getAddresses().isEmpty());
        EXPECT_FALSE (panel->getQrImage().isValid());
        EXPECT_TRUE (layout.card.isEmpty());
        EXPECT_EQ (layout.noNetwork, juce::Rectangle<int> (24, 134, 230, 80));
        EXPECT_EQ (layout.addressValue.getHeight(), 22);

        const auto image = test::renderComponent (*panel);
        EXPECT_GT (countIn (image, layout.noNetwork, inSkin (0, amberDesign)), 100) << "the amber text";
        EXPECT_EQ (countIn (image, layout.noNetwork, juce::Colours::white, 0), 0) << "no white card";
        const auto dash = countIn (image, layout.addressValue, inSkin (0, textDesign), 60);
        EXPECT_GE (dash, 2) << "the dash";
        EXPECT_LT (dash, 40) << "only a dash";
    }
}

TEST_F (RemotePanelTest, aPollingPhoneCountsUntil4000MsAfterItsLastPoll)
{
    EXPECT_EQ (RemotePanel::connectedText (0), "No phones yet");
    EXPECT_EQ (RemotePanel::connectedText (1), "1 phone or tablet");
    EXPECT_EQ (RemotePanel::connectedText (3), "3 phones or tablets");

    startServerAndPanel();
    EXPECT_EQ (panel->getConnected(), 0);
    ASSERT_EQ (stateStatus ("1234"), "HTTP/1.1 200 OK");

    panel->refresh();
    EXPECT_EQ (panel->getConnected(), 1);

    clock += 3999;
    panel->refresh();
    EXPECT_EQ (panel->getConnected(), 1);

    clock += 1;
    panel->refresh();
    EXPECT_EQ (panel->getConnected(), 0);
}

TEST_F (RemotePanelTest, newPinChangesTheServersPinAtOnceAndStoresIt)
{
    startServerAndPanel();
    ASSERT_EQ (stateStatus ("1234"), "HTTP/1.1 200 OK");

    ASSERT_TRUE (test::clickAndWait (panel->getNewPinButton()));
    const auto pin = server->getPin();

    EXPECT_NE (pin, "1234");
    EXPECT_EQ (pin.length(), 4);
    EXPECT_TRUE (pin.containsOnly ("0123456789"));
    EXPECT_EQ (settings.getValue ("remote.pin"), pin);
    EXPECT_EQ (stateStatus ("1234"), "HTTP/1.1 401 Unauthorized") << "the old PIN is refused at once";
    EXPECT_EQ (stateStatus (pin.toStdString()), "HTTP/1.1 200 OK");

    // Every press gives another PIN than the one shown.
    for (int i = 0; i < 50; ++i)
    {
        const auto before = server->getPin();
        panel->makeNewPin();
        ASSERT_NE (server->getPin(), before);
    }
}

//==============================================================================
/** A server on the first port of a free range of three on loopback. */
class RemotePanelPorts : public RemotePanelTest
{
protected:
    void SetUp() override
    {
        for (int candidate = 41000; candidate < 60000; candidate += 7)
        {
            makeServer (candidate, candidate + 2);

            if (server->start() && server->getPort() == candidate)
            {
                base = candidate;
                break;
            }

            server->stop();
        }

        ASSERT_GT (base, 0) << "no free range of loopback ports";
        panel = std::make_unique<RemotePanel> (*server, settings);

        // As the main component does: the switch starts or stops the server.
        panel->onEnabledChanged = [this] (bool on) {
            ++told;

            if (on)
                server->start();
            else
                server->stop();
        };
    }

    /** A socket that holds one of the range's ports. */
    std::unique_ptr<juce::StreamingSocket> hold (int port)
    {
        auto socket = std::make_unique<juce::StreamingSocket>();
        EXPECT_TRUE (socket->createListener (port, "127.0.0.1")) << port;
        return socket;
    }

    int base = 0;
    int told = 0;
};

TEST_F (RemotePanelPorts, offThenOnWithTheFirstPortTakenMovesThePortAndTheCodeFollows)
{
    const auto& toggle = panel->getSwitch();
    EXPECT_EQ (panel->getQrText(), address ("192.168.1.23"));
    const auto before = panel->getQrImage();

    ASSERT_TRUE (test::clickAndWait (panel->getSwitch()));
    EXPECT_EQ (told, 1);
    EXPECT_FALSE (server->isRunning());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_TRUE (panel->getAddresses().isEmpty());

    const auto blocker = hold (base);
    ASSERT_TRUE (test::clickAndWait (panel->getSwitch()));
    EXPECT_EQ (told, 2);
    ASSERT_TRUE (server->isRunning());
    EXPECT_EQ (server->getPort(), base + 1);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (panel->getQrText(), "http://192.168.1.23:" + juce::String (base + 1));
    EXPECT_FALSE (panel->getQrImage() == before);
    EXPECT_EQ (test::decodeQr (panel->getQrImage()), panel->getQrText());
}

TEST_F (RemotePanelPorts, aStartThatFindsEveryPortTakenPutsTheSwitchBackToOff)
{
    ASSERT_TRUE (test::clickAndWait (panel->getSwitch()));
    ASSERT_FALSE (server->isRunning());

    const auto a = hold (base), b = hold (base + 1), c = hold (base + 2);
    ASSERT_TRUE (test::clickAndWait (panel->getSwitch()));
    EXPECT_EQ (told, 2) << "the flip was passed on";
    EXPECT_FALSE (server->isRunning());
    EXPECT_FALSE (panel->getSwitch().getToggleState()) << "back to off";
    EXPECT_FALSE (panel->getNewPinButton().isEnabled());
}

//==============================================================================
TEST_F (RemotePanelTest, theButtonsSitWhereTheLayoutPutsThemAtAnySize)
{
    makeServer();
    panel = std::make_unique<RemotePanel> (*server, settings);
    EXPECT_TRUE ((bool) panel->getDoneButton().getProperties()["primary"]);
    EXPECT_EQ (panel->getSwitch().getButtonText(), "Remote on");

    struct Case { int w, h; juce::Rectangle<int> toggle, newPin, done; };

    for (const auto& c : { Case { 620, 560, { 24, 94, 200, 30 }, { 24, 510, 110, 36 }, { 496, 510, 100, 36 } },
                           Case { 200, 100, { 24, 76, 152, 0 }, { 24, 50, 52, 36 }, { 76, 50, 100, 36 } },
                           Case { 40, 40, { 24, 24, 0, 0 }, { 24, 14, 0, 12 }, { 24, 14, 0, 12 } } })
    {
        panel->setSize (c.w, c.h);
        EXPECT_EQ (panel->getSwitch().getBounds(), c.toggle) << c.w << " x " << c.h;
        EXPECT_EQ (panel->getNewPinButton().getBounds(), c.newPin) << c.w << " x " << c.h;
        EXPECT_EQ (panel->getDoneButton().getBounds(), c.done) << c.w << " x " << c.h;
    }

    int closed = 0;
    panel->onClose = [&closed] { ++closed; };
    ASSERT_TRUE (test::clickAndWait (panel->getDoneButton()));
    EXPECT_EQ (closed, 1);
}

//==============================================================================
class RemotePanelSkin : public RemotePanelTest, public testing::WithParamInterface<int>
{
};

TEST_P (RemotePanelSkin, theCardTheQuietZoneThePinAndTheCountAreDrawnThroughTheSkin)
{
    const auto skin = GetParam();
    orvelui::setSkin (skin);
    startServerAndPanel();
    const auto layout = panel->getLayout();

    // The white card left, 134 px down; the code 10 px in and scaled to fit.
    EXPECT_EQ (layout.card, juce::Rectangle<int> (24, 134, 230, 230));
    EXPECT_EQ (layout.qr, juce::Rectangle<int> (34, 144, 210, 210));
    EXPECT_EQ (layout.pinValue, juce::Rectangle<int> (278, 150, 318, 44));

    auto image = test::renderComponent (*panel);
    keepPicture (image, "remote-panel-skin-" + juce::String (skin));
    const auto white = juce::Colours::white;
    const auto tile = inSkin (skin, tileDesign);
    const auto mid = layout.card.getCentreY();

    EXPECT_TRUE (test::pixelIs (image, 10, 10, tile));
    EXPECT_TRUE (test::pixelIs (image, layout.card.getX() - 3, mid, tile));
    EXPECT_TRUE (test::pixelIs (image, layout.card.getX() + 4, mid, white, 0)) << "the card's edge";
    EXPECT_TRUE (test::pixelIs (image, layout.card.getX() + 4, layout.card.getY() + 4, white, 0)) << "inside the round corner";
    EXPECT_TRUE (test::pixelIs (image, layout.card.getX(), layout.card.getY(), tile, 40)) << "the corner is round";

    // The quiet zone: about 14.5 px of white inside the code's area, then
    // the finder's black ring.
    EXPECT_EQ (countIn (image, { layout.qr.getX(), layout.qr.getY(), 210, 13 }, white, 0), 210 * 13);
    EXPECT_EQ (countIn (image, { layout.qr.getX(), layout.qr.getY(), 13, 210 }, white, 0), 210 * 13);
    EXPECT_TRUE (test::pixelIs (image, layout.qr.getX() + 18, layout.qr.getY() + 18, juce::Colours::black, 0));

    EXPECT_GT (countIn (image, layout.pinValue, inSkin (skin, lightAccentDesign), 20), 200) << "the PIN in light accent";

    // No phone: the count in dim text; one phone: in mint.
    const auto mint = inSkin (skin, mintDesign), dim = inSkin (skin, dimDesign);
    EXPECT_GT (countIn (image, layout.connectedValue, dim, 16), 20);
    EXPECT_EQ (countIn (image, layout.connectedValue, mint, 16), 0);

    ASSERT_EQ (stateStatus ("1234"), "HTTP/1.1 200 OK");
    panel->refresh();
    image = test::renderComponent (*panel);
    EXPECT_GT (countIn (image, layout.connectedValue, mint, 16), 20);
    EXPECT_EQ (countIn (image, layout.connectedValue, dim, 16), 0);
}

INSTANTIATE_TEST_SUITE_P (DarkAndBright, RemotePanelSkin, testing::Values (0, 1));

} // namespace
} // namespace tarvik
