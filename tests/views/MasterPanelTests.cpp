/*
 * Drives the master panel, its chain list and routing text against a prepared engine. The tests
 * write straight into the engine's channels, Main and plug-in slots, so nothing tells the panel:
 * the changed state shows up only after refreshChainList or setSelection. Row and routing texts
 * are also checked without the panel, through the free functions in chainlist. Colours that no
 * getter reports are read from rendered images, at points taken from the panel's own layout.
 */
#include "views/MasterPanel.h"

#include "ViewTestHelpers.h"
#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "support/TestSupport.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/LevelLaws.h"
#include "views/MasterChainList.h"
#include "views/TarvikLookAndFeel.h"
#include "views/kit/EngineViewTest.h"

#include <functional>

namespace tarvik
{
namespace
{
using orvelui::test::closeColour;
using test::FakeKind;
using test::makeFakeSlot;
using test::mouseAt;

// At this rate 48 samples make one millisecond, which every expected latency text here is worked
// out from.
constexpr double rate = 48000.0;
// Written as UTF-8 bytes and read with fromUTF8, because a juce::String built from a plain char
// literal expects ASCII. The two spaces on each side are part of the expected text.
const juce::String arrow = juce::String::fromUTF8 ("  \xe2\x86\x92  ");
const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

/** The master panel at the window's size over the prepared engine. */
class Master : public test::EngineViewTest
{
protected:
    void SetUp() override
    {
        EngineViewTest::SetUp();
        // The base SetUp has to run first, since the panel is built on the engine and the actions
        // it leaves ready.
        panel = std::make_unique<MasterPanel> (engine, actions);
        panel->setBounds (0, 0, 230, 780);
        panel->setVisible (true);
    }

    void TearDown() override
    {
        // The panel goes before the base class tears down the engine and actions it was built on.
        panel.reset();
        EngineViewTest::TearDown();
    }

    // Appends a fake plug-in to the zero-based channel's chain and returns the slot just added,
    // which is the last one. What number means depends on the kind: for FakeKind::latency it is
    // the latency in samples, so 64.0 gives 1.33 ms.
    PluginSlot& addPlugin (int channel, FakeKind kind = FakeKind::gain, double number = 1.0)
    {
        auto& chain = engine.channels[channel]->chain;
        chain.insertSlot (makeFakeSlot (kind, number), -1);
        return *chain.getSlot (chain.getNumSlots() - 1);
    }

    std::unique_ptr<MasterPanel> panel;
};

// Each case puts one latency plug-in of 64 samples on channel 1, changes one thing and reads the
// single row back. A slot that doesn't run shows its state in place of the figures. A running one
// shows load and latency: 0.25 becomes 25%, and 64 / 48000 s becomes 1.33 ms.
TEST_F (Master, eachPluginRowSaysItsStateOrItsLoadAndLatencyInItsColour)
{
    struct Case
    {
        const char* what;
        std::function<void (PluginSlot&, EngineChannel&)> set;
        const char* detail;
        // A function instead of a value, so the theme is asked for the colour at the moment of the
        // comparison.
        juce::Colour (*colour)();
    };

    const Case cases[] {
        { "offline", [] (PluginSlot& s, EngineChannel&) { s.processor.reset(); }, "offline", [] { return Theme::danger; } },
        { "crashed", [] (PluginSlot& s, EngineChannel&) { s.setAutoBypass (autoBypassSandboxFailed); }, "crashed", [] { return Theme::danger; } },
        { "hung", [] (PluginSlot& s, EngineChannel&) { s.setAutoBypass (autoBypassSandboxHung); }, "not responding", [] { return Theme::danger; } },
        { "too slow", [] (PluginSlot& s, EngineChannel&) { s.setAutoBypass (autoBypassTooSlow); }, "auto-bypassed", [] { return Theme::warn; } },
        { "user bypass", [] (PluginSlot& s, EngineChannel&) { s.bypassed = true; }, "off", [] { return orvelui::shown (0xff3a3d44); } },
        { "fx off", [] (PluginSlot&, EngineChannel& c) { c.chain.fxOff = true; }, "off", [] { return orvelui::shown (0xff3a3d44); } },
        { "running", [] (PluginSlot& s, EngineChannel&) { s.load = 0.25f; }, "25%  1.33 ms", [] { return Theme::textQuiet; } },
        { "the maker's own", [] (PluginSlot& s, EngineChannel&) { s.description.manufacturerName = "Orvel Audio"; s.load = 0.031f; },
          "3%  1.33 ms", [] { return Theme::green; } },
    };

    for (const auto& c : cases)
    {
        auto& channel = *engine.channels[1];
        // The cases share one channel. Clearing the chain drops the previous slot with its bypass,
        // load and missing processor, while fxOff belongs to the chain and needs its own reset.
        channel.chain.clear();
        channel.chain.fxOff = false;
        auto& slot = addPlugin (1, FakeKind::latency, 64.0);
        c.set (slot, channel);
        const auto rows = chainlist::rowsFor (channel, rate);
        ASSERT_EQ (rows.size(), 1u) << c.what;
        EXPECT_EQ (rows[0].detail, c.detail) << c.what;
        EXPECT_EQ (juce::Colour (rows[0].colour), c.colour()) << c.what;
        // The name comes from the slot's description, so it has to hold in the offline case too,
        // where the processor is gone.
        EXPECT_EQ (rows[0].name, slot.description.name) << c.what;
    }

    addPlugin (2, FakeKind::gain);
    EXPECT_EQ (chainlist::rowsFor (*engine.channels[2], rate)[0].detail, "0%") << "no latency, no ms";
}

// Pins the text for channel index 2, whose own input is In 3. Indices count from zero and the text
// from one, so directOut 4 on a stereo channel reads Out 5-6 and input 6 reads In 7.
TEST_F (Master, theRoutingLineNamesInputsDestinationsAndTheDirectOutsSide)
{
    struct Case
    {
        const char* what;
        std::function<void (EngineChannel&)> set;
        juce::String line;
        // True only where a direct out is set and Main is not fed. A channel that feeds neither
        // goes nowhere and doesn't count as routed around Main.
        bool aroundMain;
    };

    const Case cases[] {
        { "stereo to Main and a stereo direct out after the fader",
          [] (EngineChannel& c) { c.stereo = true; c.directOut = 4; c.directOutPre = false; },
          "In 3-4" + arrow + "Main + Out 5-6" + dot + "after the fader", false },
        { "a direct out without Main",
          [] (EngineChannel& c) { c.toMain = false; c.directOut = 2; c.directOutPre = true; },
          "In 3" + arrow + "Out 3" + dot + "before the fader" + dot + "not to Main", true },
        { "no input", [] (EngineChannel& c) { c.noInput = true; }, "No input" + arrow + "Main", false },
        { "a chosen input going nowhere", [] (EngineChannel& c) { c.input = 6; c.toMain = false; }, "In 7" + arrow + "nowhere", false },
        { "a mono direct out of a stereo channel", [] (EngineChannel& c) { c.stereo = true; c.directOut = 6; c.outWidth = 1; },
          "In 3-4" + arrow + "Main + Out 7" + dot + "after the fader", false },
    };

    for (const auto& c : cases)
    {
        auto& channel = *engine.channels[2];
        // Back to a mono channel on its own input, feeding Main alone. Input -1 means the
        // channel's own input, directOut -1 means none, and outWidth 0 lets the direct out follow
        // the channel's width, where 1 makes it mono. A case then sets only what it is about.
        channel.stereo = false;
        channel.toMain = true;
        channel.directOut = -1;
        channel.outWidth = 0;
        channel.noInput = false;
        channel.input = -1;
        channel.directOutPre = false;
        c.set (channel);
        EXPECT_EQ (chainlist::routingLine (engine, channel), c.line) << c.what;
        EXPECT_EQ (chainlist::routesAroundMain (channel), c.aroundMain) << c.what;
    }
}

// Walks the latency sum across the warning limit. 200 + 40 samples are 240 / 48 = 5.00 ms, which
// already warns; 200 + 39 are 4.98 ms and don't. With the first slot bypassed, 39 samples remain,
// or 0.81 ms.
TEST_F (Master, theChainLatencyWarnsFromFiveMillisecondsAndAnEmptyChainShowsTheHint)
{
    panel->setSelection (3, 1);
    EXPECT_TRUE (panel->getChainRows().empty());
    EXPECT_EQ (panel->getLatencyText(), "0.00 ms");
    EXPECT_FALSE (panel->isLatencyWarn());

    addPlugin (3, FakeKind::latency, 200.0);
    addPlugin (3, FakeKind::latency, 40.0);
    panel->refreshChainList();
    EXPECT_EQ (panel->getLatencyText(), "5.00 ms");
    EXPECT_TRUE (panel->isLatencyWarn());

    const auto footer = MasterPanelLayout::ChainCard (panel->getLayout().chainArea, true).footer;
    auto image = test::renderComponent (*panel);
    // Counts the pixels near a colour instead of testing one point, because the exact place of a
    // glyph isn't known. It holds image by reference, so after the second render is assigned below
    // it counts in the new picture.
    const auto countIn = [&image] (juce::Rectangle<int> area, juce::Colour colour) {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += closeColour (image.getPixelAt (x, y), colour, 12) ? 1 : 0;

        return n;
    };
    // Only the right half of the footer is searched, which is where the latency text is expected.
    EXPECT_GT (countIn (footer.withTrimmedLeft (footer.getWidth() / 2), Theme::warn), 10) << "5.00 ms in the warn colour";

    // Changes the latency on the live processor, so the total has to be summed again at the
    // refresh and can't come from the moment of insertion.
    engine.channels[3]->chain.getSlot (1)->processor->setLatencySamples (39);
    panel->refreshChainList();
    EXPECT_EQ (panel->getLatencyText(), "4.98 ms");
    EXPECT_FALSE (panel->isLatencyWarn());
    image = test::renderComponent (*panel);
    EXPECT_EQ (countIn (footer.withTrimmedLeft (footer.getWidth() / 2), Theme::warn), 0);
    EXPECT_GT (countIn (footer.withTrimmedLeft (footer.getWidth() / 2), Theme::greenLight), 10);

    engine.channels[3]->chain.getSlot (0)->bypassed = true;
    panel->refreshChainList();
    EXPECT_EQ (panel->getLatencyText(), "0.81 ms") << "a bypassed plug-in adds nothing";
}

// A row is 21 px high. With room for 6 and 10 plug-ins, the last row is given up for the count,
// leaving 5 shown and 5 counted. Exactly 6 plug-ins fill the same room without a count row.
TEST_F (Master, rowsThatDoNotFitLeaveOneRowForTheCountOfTheRest)
{
    EXPECT_EQ (chainlist::rowsShown (10, 6 * 21), 5) << "room for 6: 5 rows and +5 more";
    EXPECT_EQ (chainlist::rowsShown (6, 6 * 21), 6);
    EXPECT_EQ (chainlist::rowsShown (3, 0), 0);
    EXPECT_EQ (chainlist::rowsShown (0, 100), 0);

    for (int i = 0; i < 10; ++i)
        addPlugin (0);

    panel->setSelection (0, 3);
    const auto room = MasterPanelLayout::ChainCard (panel->getLayout().chainArea, true).rows.getHeight() / 21;
    // Holds while the card has room for fewer than 10 rows. If a layout change made all ten fit,
    // no row would be given up and both expectations would have to change.
    EXPECT_EQ (panel->getRowsShown(), room - 1);
    EXPECT_EQ (panel->getRowsLeftOut(), 10 - (room - 1));
    EXPECT_EQ (panel->getLinkedCount(), 3);
}

// Takes Main through no input, no output and both present. For the input, -1 means none, -2 means
// the channels and 2 means the pair In 3-4; for outLeft, -1 means none. Either one missing is
// enough to switch Main off.
TEST_F (Master, mainWithoutInputOrOutputIsOffDimmedAndComesBackAtTheNextRefresh)
{
    EXPECT_FALSE (panel->isMainOff());
    // Rendered while Main is still on, to compare the same pixel with the off state further down.
    const auto onPill = test::renderComponent (*panel);

    engine.main.input = -1;
    panel->refreshChainList();
    EXPECT_TRUE (panel->isMainOff());
    EXPECT_NEAR (panel->getFader().getAlpha(), 0.3f, 0.01f);
    EXPECT_NEAR (panel->getMeterL().getAlpha(), 0.3f, 0.01f);
    EXPECT_NEAR (panel->getLevelLabel().getAlpha(), 0.4f, 0.01f);
    EXPECT_EQ (panel->getInputButton()->getButtonText(), "None");
    EXPECT_FALSE (panel->getLayout().messageArea.isEmpty()) << "the notice takes its row";

    // The pill: "Off" on the control colour at the title row's right end.
    const auto& main = panel->getLayout().mainArea;
    const juce::Point<int> inPill { main.getRight() - 18 - 3, main.getY() + 18 + 12 - 7 };
    const auto offImage = test::renderComponent (*panel);
    EXPECT_TRUE (closeColour (offImage.getPixelAt (inPill.x, inPill.y), Theme::controlHigh, 3));
    EXPECT_TRUE (closeColour (onPill.getPixelAt (inPill.x, inPill.y), orvelui::shown (0xff1d3a2f), 3));

    engine.main.input = 2;
    engine.main.outLeft = -1;
    panel->refreshChainList();
    EXPECT_TRUE (panel->isMainOff()) << "no output is off too";
    EXPECT_EQ (panel->getInputButton()->getButtonText(), "In 3-4");
    EXPECT_EQ (panel->getOutputButton()->getButtonText(), "None");

    engine.main.input = -2;
    engine.main.outLeft = 2;
    engine.main.outRight = 3;
    panel->refreshChainList();
    EXPECT_FALSE (panel->isMainOff());
    EXPECT_FLOAT_EQ (panel->getFader().getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (panel->getLevelLabel().getAlpha(), 1.0f);
    EXPECT_EQ (panel->getInputButton()->getButtonText(), "Channels");
    EXPECT_EQ (panel->getOutputButton()->getButtonText(), outputLabel (engine, 2, 3, true));
    EXPECT_TRUE (panel->getLayout().messageArea.isEmpty());
}

// Checks that the fader, the typed level and outside writes all meet in engine.main.faderDb. Typed
// text ends up within -60 to 10 dB, so +20 is stored as 10, and the label then shows the stored
// level in the form dbText gives it.
TEST_F (Master, theMainLevelIsOneStoreTypedLevelsAreParsedAndOutsideChangesMoveTheFader)
{
    panel->getFader().setValue (-4.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.main.faderDb.load(), -4.0f);
    EXPECT_TRUE (actions.calls.empty()) << "Main has no gang";

    auto& label = panel->getLevelLabel();

    for (const auto& [typed, level] : { std::pair<const char*, float> { "-inf", -60.0f }, { "loud", -60.0f }, { "+20", 10.0f } })
    {
        type (label, typed);
        EXPECT_FLOAT_EQ (engine.main.faderDb.load(), level) << typed;
        EXPECT_EQ (label.getText(), dbText (level)) << typed;
    }

    EXPECT_EQ (dbText (-60.0f), juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e"));

    // The fader still stands at 10 from the last typed level. A difference of 0.005 dB is below
    // the 0.01 dB threshold and leaves it alone; the jump to -12 moves it.
    engine.main.faderDb = 9.995f;
    panel->refreshChainList();
    EXPECT_DOUBLE_EQ (panel->getFader().getValue(), 10.0) << "within 0.01 dB the fader stays";
    engine.main.faderDb = -12.0f;
    panel->refreshChainList();
    EXPECT_DOUBLE_EQ (panel->getFader().getValue(), -12.0);
    EXPECT_EQ (label.getText(), dbText (-12.0f));

    engine.main.chain.fxOff = true;
    panel->refreshChainList();
    EXPECT_EQ (panel->getFxButton().getButtonText(), "OFF");
}

// Follows right-clicks through the real hit test. Bare parts of a card reach the catcher, which
// opens that card's menu, while a loaded slot and the footer's audio button get the click
// themselves.
TEST_F (Master, rightClicksOpenEachCardsMenuAtThePointAndLeaveSlotsAndTheFooterAlone)
{
    engine.main.chain.insertSlot (makeFakeSlot (FakeKind::gain, 1.0), -1);
    panel->refreshChainList();
    auto& loaded = panel->getSlot (0);
    ASSERT_EQ (loaded.getState(), InsertSlotView::loaded);

    std::vector<juce::String> menus;
    juce::Component* anchor = nullptr;
    panel->onMainMenu = [&] (juce::Component* a) { menus.push_back ("main"); anchor = a; };
    panel->onChainMenu = [&] (juce::Component* a) { menus.push_back ("chain"); anchor = a; };

    // Held for the rest of the test, because getComponentAt carries no event and the catcher
    // decides from the current modifiers whether it is hit.
    const test::ScopedModifiers right (test::rightButton);
    const auto& l = panel->getLayout();

    EXPECT_EQ (panel->getComponentAt (loaded.getBounds().getCentre()), &loaded);
    EXPECT_EQ (panel->getComponentAt (l.audioButton.getCentre()), &panel->getAudioButton()) << "the footer is let through";

    const auto rightClick = [this] (juce::Point<int> point) {
        auto* hit = panel->getComponentAt (point);
        // Stops before a wrong or null component is used. An ASSERT inside a lambda leaves only
        // the lambda, so the test body carries on after a failure here.
        ASSERT_EQ (hit, &panel->getCatcher()) << point.toString();
        hit->mouseDown (mouseAt (*hit, point.toFloat(), test::rightButton));
    };

    const juce::Point<int> inMain { 40, l.fader.getCentreY() }, inChain { 60, 50 };
    rightClick (inMain);
    ASSERT_EQ (menus, std::vector<juce::String> { "main" });
    EXPECT_EQ (anchor, &panel->getMenuAnchor());
    // The menu anchor is one component that moves to each click. It stays invisible and is 1 x 1,
    // so a menu placed against it opens at the mouse.
    EXPECT_EQ (anchor->getBounds(), juce::Rectangle<int> (inMain.x, inMain.y, 1, 1));
    EXPECT_FALSE (anchor->isVisible());

    rightClick (inChain);
    EXPECT_EQ (menus.back(), "chain");
    EXPECT_EQ (anchor->getBounds(), juce::Rectangle<int> (inChain.x, inChain.y, 1, 1));

    rightClick (panel->getSlot (4).getBounds().getCentre());
    EXPECT_EQ (menus.back(), "main") << "an empty master slot is part of the Main card";

    test::clickAt (loaded, { 20, 12 }, test::rightButton);
    EXPECT_EQ (actions.last(), "slotClicked 2000 0 1");

    // Empty callbacks do nothing.
    panel->onMainMenu = nullptr;
    rightClick (inMain);
    // Still the three menus from before: main, chain and main again for the empty slot.
    EXPECT_EQ (menus.size(), 3u);
}

// The channel's own colour must come out the same in each skin, while the level well has to follow
// the theme of the skin just applied.
TEST_F (Master, theRenderedPanelShowsTheSelectedChannelsColourInEverySkin)
{
    engine.channels[4]->colour = 0xff3aa0ff;
    panel->setSelection (4, 1);

    for (int skin : { 0, 1, 3 })
    {
        orvelui::applySkin (skin, *lookAndFeel, {});
        // Brings the panel up to date with the new skin before it is rendered.
        panel->refreshChainList();
        const auto image = test::renderComponent (*panel);
        const auto square = MasterPanelLayout::ChainCard (panel->getLayout().chainArea, true).caption;
        EXPECT_TRUE (closeColour (image.getPixelAt (square.getX() + 5, square.getY() + 8), juce::Colour (0xff3aa0ff), 3)) << "skin " << skin;

        const auto well = panel->getLayout().levelLabel;
        EXPECT_TRUE (closeColour (image.getPixelAt (well.getX() + 4, well.getCentreY()), Theme::well, 3)) << "skin " << skin;
    }

    // Puts skin 0 back. The loop uses only EXPECT, so this line is reached after a mismatch as
    // well.
    orvelui::applySkin (0, *lookAndFeel, {});
}

} // namespace
} // namespace tarvik
