#include "views/BusStripView.h"

#include "ViewTestHelpers.h"
#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "support/TestSupport.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/BusStripLayout.h"
#include "views/LevelLaws.h"
#include "views/TarvikLookAndFeel.h"
#include "views/kit/EngineViewTest.h"

namespace tarvik
{
namespace
{
using orvelui::test::closeColour;
using test::mouseAt;
using Rect = juce::Rectangle<int>;

const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92 ");

TEST (BusStripLayout, theRowsStackFromBothEndsWithTheMetersBesideTheFader)
{
    const auto l = BusStripLayout::compute (100, 700, 6);

    EXPECT_EQ (l.header, Rect (8, 8, 84, 46));
    EXPECT_EQ (l.fxButton, Rect (56, 62, 36, 18));
    EXPECT_EQ (l.pluginsCaption, Rect (8, 62, 48, 18));
    EXPECT_EQ (l.slots[0], Rect (8, 84, 84, 24));
    EXPECT_EQ (l.slots[5], Rect (8, 84 + 5 * 27, 84, 24));
    EXPECT_EQ (l.inButton, Rect (8, 672, 40, 20));
    EXPECT_EQ (l.outButton, Rect (52, 672, 40, 20));
    EXPECT_EQ (l.muteButton, Rect (8, 637, 84, 30));
    EXPECT_EQ (l.levelWell, Rect (8, 605, 84, 26));
    EXPECT_EQ (l.meterArea, Rect (8, 246 + 69, 84, 597 - 315)) << "69 px stay empty below the rows";
    EXPECT_EQ (l.meterLeft, Rect (20, 330, 6, 252));
    EXPECT_EQ (l.meterRight, Rect (29, 330, 6, 252));
    EXPECT_EQ (l.fader, Rect (41, 309, 40, 294)) << "6 px beyond the meter area at both ends";

    for (int height = 600; height >= 0; height -= 5)
        for (const auto width : { 100, 30, 0 })
        {
            const auto s = BusStripLayout::compute (width, height, 10);

            for (const auto& r : { s.header, s.pluginsCaption, s.fxButton, s.slots[0], s.slots[9], s.inButton, s.outButton,
                                   s.muteButton, s.levelWell, s.meterArea, s.meterLeft, s.meterRight, s.fader })
                ASSERT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << width << " x " << height << ": " << r.toString();
        }
}

/** Bus strips over the prepared engine. */
class BusStrip : public test::EngineViewTest
{
protected:
    void SetUp() override
    {
        EngineViewTest::SetUp();

        // A mono post-fader wedge without output, groups with and without an
        // output pair, a stereo in-ear mix on device input index 2.
        setBus (0, "Wedge", false, false, false, -1, -1, -2);
        setBus (1, "Drums", true, true, true, -1, -1, -2);
        setBus (2, "Keys", true, true, true, 2, 3, -2);
        setBus (3, "IEM", true, true, false, 4, 5, 2);
    }

    void TearDown() override
    {
        strips.clear();
        EngineViewTest::TearDown();
    }

    void setBus (int b, const char* name, bool stereo, bool preFader, bool group, int left, int right, int input)
    {
        auto& record = *engine.buses[b];
        record.inUse = true;
        record.name = name;
        record.stereo = stereo;
        record.preFader = preFader;
        record.group = group;
        record.outLeft = left;
        record.outRight = right;
        record.input = input;
    }

    BusStripView& strip (int b)
    {
        strips.push_back (std::make_unique<BusStripView> (engine, b, actions));
        strips.back()->setBounds (0, 0, 100, 700);
        strips.back()->setVisible (true);
        return *strips.back();
    }

    static juce::Colour textOf (juce::TextButton& button) { return button.findColour (juce::TextButton::textColourOffId); }

    std::vector<std::unique_ptr<BusStripView>> strips;
};

TEST_F (BusStrip, theHeaderInputAndOutputSayWhatTheBusIsInTheirColours)
{
    struct Case
    {
        int bus;
        const char* caption;
        juce::String in, out;
        juce::Colour (*inColour)();
        juce::Colour (*outColour)();
    };

    const Case cases[] {
        { 0, "MONO POST", "Sends", "No out", [] { return Theme::text; }, [] { return Theme::warn; } },
        { 1, "GROUP", "Sends", arrow + "Main", [] { return Theme::text; }, [] { return Theme::text; } },
        { 2, "GROUP", "Sends", arrow + "Main + Out 3-4", [] { return Theme::text; }, [] { return Theme::text; } },
        { 3, "ST PRE", "In 3-4", arrow + "Out 5-6", [] { return Theme::accentLight; }, [] { return Theme::text; } },
    };

    for (const auto& c : cases)
    {
        auto& s = strip (c.bus);
        EXPECT_EQ (s.getTypeCaption(), c.caption) << c.bus;
        EXPECT_EQ (s.getInButton().getButtonText(), c.in) << c.bus;
        EXPECT_EQ (s.getOutButton().getButtonText(), c.out) << c.bus;
        EXPECT_EQ (textOf (s.getInButton()), c.inColour()) << c.bus;
        EXPECT_EQ (textOf (s.getOutButton()), c.outColour()) << c.bus;
        EXPECT_TRUE ((bool) s.getInButton().getProperties()["compact"]);
        EXPECT_EQ (s.getSlot (0).getTarget(), 1000 + c.bus);
    }

    engine.buses[0]->input = -1;
    auto& wedge = strip (0);
    EXPECT_EQ (wedge.getInButton().getButtonText(), "No in");
    EXPECT_EQ (textOf (wedge.getInButton()), Theme::warn);
}

TEST_F (BusStrip, theFaderSendsTheChangeAndTypedLevelsAreClampedOrRestored)
{
    engine.buses[3]->faderDb = -4.0f;
    auto& s = strip (3);

    s.getFader().setValue (-1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.buses[3]->faderDb.load(), -1.0f);
    EXPECT_EQ (actions.last(), "busFaderMoved 3 3.00") << "the difference to the level shown before";

    for (const auto& [typed, level] : { std::pair<const char*, float> { "+20", 10.0f }, { "loud", 10.0f }, { "-6", -6.0f } })
    {
        type (s.getLevelLabel(), typed);
        EXPECT_FLOAT_EQ (engine.buses[3]->faderDb.load(), level) << typed;
        EXPECT_EQ (s.getLevelLabel().getText(), dbText (level)) << typed;
    }

    EXPECT_EQ (actions.last(), "busFaderMoved 3 -16.00");

    // A gang move elsewhere: the strip follows without reporting.
    actions.calls.clear();
    engine.buses[3]->faderDb = -20.0f;
    s.refreshFader();
    EXPECT_DOUBLE_EQ (s.getFader().getValue(), -20.0);
    EXPECT_TRUE (actions.calls.empty());
    s.getFader().setValue (-18.0, juce::sendNotificationSync);
    EXPECT_EQ (actions.last(), "busFaderMoved 3 2.00");
}

TEST_F (BusStrip, theSwitchesStoreAndReportWhichOne)
{
    engine.buses[2]->chain.fxOff = true;
    auto& s = strip (2);
    EXPECT_EQ (s.getFxButton().getButtonText(), "OFF");
    EXPECT_FALSE (s.getFxButton().getToggleState());

    click (s.getFxButton());
    EXPECT_FALSE (engine.buses[2]->chain.fxOff.load());
    EXPECT_EQ (s.getFxButton().getButtonText(), "ON");
    EXPECT_EQ (actions.last(), "busToggled 2 0");

    click (s.getMuteButton());
    EXPECT_TRUE (engine.buses[2]->mute.load());
    EXPECT_EQ (actions.last(), "busToggled 2 1");

    click (s.getOutButton());
    EXPECT_EQ (actions.last(), "showBusOutputMenu 2");
}

TEST_F (BusStrip, aRightClickReachesALoadedSlotAndElsewhereOpensTheBusMenu)
{
    engine.buses[3]->chain.insertSlot (test::makeFakeSlot (test::FakeKind::gain, 1.0), -1);
    auto& s = strip (3);
    auto& loaded = s.getSlot (0);
    ASSERT_EQ (loaded.getState(), InsertSlotView::loaded);

    {
        const test::ScopedModifiers right (test::rightButton);
        EXPECT_EQ (s.getComponentAt (loaded.getBounds().getCentre()), &loaded);

        for (const auto point : { s.getSlot (1).getBounds().getCentre(), s.getFader().getBounds().getCentre(), s.getLayout().header.getCentre() })
        {
            actions.calls.clear();
            auto* hit = s.getComponentAt (point);
            ASSERT_EQ (hit, &s.getCatcher()) << point.toString();
            hit->mouseDown (mouseAt (*hit, point.toFloat(), test::rightButton));
            EXPECT_EQ (actions.calls, (std::vector<juce::String> { "selectBus 3 0", "showBusMenu 3" })) << point.toString();
        }

        actions.calls.clear();
        actions.selectedBuses.add (3);
        s.getCatcher().mouseDown (mouseAt (s.getCatcher(), { 50, 400 }, test::rightButton));
        EXPECT_EQ (actions.calls, std::vector<juce::String> { "showBusMenu 3" }) << "a selected bus stays selected";
    }

    // The strip's own presses: right in the header opens the menu, right
    // elsewhere does nothing, any left press selects with the raw flags.
    actions.calls.clear();
    actions.selectedBuses.clear();
    s.mouseDown (mouseAt (s, { 50, 400 }, test::rightButton));
    EXPECT_TRUE (actions.calls.empty());
    s.mouseDown (mouseAt (s, { 50, 20 }, test::rightButton));
    EXPECT_EQ (actions.calls, (std::vector<juce::String> { "selectBus 3 0", "showBusMenu 3" }));

    const auto commandLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    s.mouseDown (mouseAt (s, { 50, 400 }, commandLeft));
    EXPECT_EQ (actions.last(), "selectBus 3 " + juce::String (commandLeft.getRawFlags()));

    test::clickAt (loaded, { 40, 12 }, test::rightButton);
    EXPECT_EQ (actions.last(), "slotClicked 1003 0 1");
}

TEST_F (BusStrip, pollingTakesBothPeaksAndLeavesZero)
{
    auto& s = strip (3);
    engine.buses[3]->peakLeft = 0.5f;
    engine.buses[3]->peakRight = 0.25f;
    s.pollMeters();
    EXPECT_FLOAT_EQ (s.getMeterLeft(), 0.5f);
    EXPECT_FLOAT_EQ (s.getMeterRight(), 0.25f);
    EXPECT_EQ (engine.buses[3]->peakLeft.load(), 0.0f);
    EXPECT_EQ (engine.buses[3]->peakRight.load(), 0.0f);
}

TEST_F (BusStrip, theRenderedStripShowsItsSelectionTargetOutlineAndMetersInTheSkinsColours)
{
    for (int skin : { 0, 1, 4 })
    {
        orvelui::applySkin (skin, *lookAndFeel, {});
        strips.clear();
        auto& s = strip (3);
        const auto& l = s.getLayout();
        const juce::Point<int> headerEdge { l.header.getX(), l.header.getCentreY() }, stripEdge { 1, 400 };

        auto image = test::renderComponent (s);
        const auto at = [&image] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };
        EXPECT_TRUE (closeColour (at (headerEdge), Theme::well.overlaidWith (Theme::accent.withAlpha ((juce::uint8) 89)), 3)) << "skin " << skin;
        EXPECT_TRUE (closeColour (at ({ 5, 400 }), Theme::panelHigh, 2)) << "skin " << skin;
        const auto plainEdge = at (stripEdge);

        s.setMixTarget (true);
        image = test::renderComponent (s);
        EXPECT_TRUE (closeColour (at (headerEdge), Theme::well.overlaidWith (Theme::accent.withAlpha ((juce::uint8) 204)), 3)) << "skin " << skin;
        EXPECT_TRUE (closeColour (at ({ 5, 400 }), Theme::control, 2)) << "the target's card, skin " << skin;
        EXPECT_EQ (s.getMeterL().findColour (MeterBar::backgroundColourId), Theme::control);

        s.setMixTarget (false);
        s.setSelected (true);
        image = test::renderComponent (s);
        EXPECT_TRUE (closeColour (at (stripEdge), Theme::control.overlaidWith (Theme::accent.withAlpha ((juce::uint8) 230)), 40))
            << "the selection outline, skin " << skin;
        EXPECT_FALSE (closeColour (at (stripEdge), plainEdge, 10)) << "skin " << skin;

        EXPECT_EQ (s.getMeterL().getBounds(), Rect (20, l.meterArea.getY() + 15, 6, l.meterArea.getHeight() - 30));
        EXPECT_EQ (s.getMeterR().getBounds(), Rect (29, l.meterArea.getY() + 15, 6, l.meterArea.getHeight() - 30));
        EXPECT_EQ (s.getFader().getBounds(), Rect (41, l.meterArea.getY() - 6, 40, l.meterArea.getHeight() + 12));
    }

    orvelui::applySkin (0, *lookAndFeel, {});
}

} // namespace
} // namespace tarvik
