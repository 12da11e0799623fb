// The top bar: its layout at the compact edge, the button widths, the six
// boxes' texts and colours, what a status push repaints, the REC button's
// states and the click areas.
#include "views/TopBar.h"

#include "ViewTestHelpers.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"
#include "ui/SkinPalette.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "ui/UiTestHelpers.h"

#include <map>
#include <optional>

namespace tarvik
{
namespace
{
using orvelui::test::closeColour;

constexpr int barHeight = 72;

// The baseline for the tests: a load of 0.25 and 5.3 ms stay below the warning limits and no flag
// is raised, so a changed colour or repaint comes from what the test alters. Each call returns a
// new copy.
TopBar::Status quietStatus()
{
    TopBar::Status s;
    s.sessionName = "Sunday";
    s.elapsed = "00:12:03";
    s.cpuLoad = 0.25;
    s.latencyMs = 5.3;
    s.deviceName = "Dummy";
    s.routingText = "Mixed in Orvel Rack";
    return s;
}

class TopBarTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        bar = std::make_unique<TopBar>();
        // Wider than the compact limit of 1380, so tests see the full layout unless they resize
        // the bar.
        bar->setSize (1440, barHeight);
        bar->setStatus (quietStatus());
    }

    void TearDown() override
    {
        bar.reset();
        UiKitTest::TearDown();
    }

    // Painting also sets the click areas, so some tests call this for that effect and drop the
    // image.
    juce::Image render() { return test::renderComponent (*bar); }

    /** The centre of the SAFE MODE box's dot, as the last paint put it. */
    juce::Point<int> safeModeDot() const
    {
        // The SAFE MODE area is empty until the bar has been painted, so a render must come first.
        // The row works out as 14 + 7 + (44 - 14) / 2 = 36, the middle of the 72-pixel bar.
        const auto group = bar->getGroupArea();
        const auto mid = (float) (group.getY() + 7) + (float) (group.getHeight() - 14) / 2.0f;
        return { bar->getSafeModeArea().getX() + 4, (int) mid };
    }

    std::unique_ptr<TopBar> bar;
};

TEST_F (TopBarTest, below1380PixelsTheBarIsCompactWithNarrowMarginsAndNoTitle)
{
    // Counts pixels in the title's colour in the upper half of the bar, from 44 pixels into the
    // brand area, which is all the width that area keeps when compact. The area is read again on
    // each call, so one lambda serves both sizes.
    const auto titleInk = [this] {
        const auto image = render();
        const auto brand = bar->getBrandArea();
        return test::countPixels (image, { brand.getX() + 44, 0, 200, barHeight / 2 }, Theme::text, 40);
    };

    // The last compact width, followed by the first full one.
    bar->setSize (1379, barHeight);
    EXPECT_TRUE (bar->isCompact());
    EXPECT_EQ (bar->getBrandArea(), juce::Rectangle<int> (14, 0, 44, barHeight));
    EXPECT_EQ (bar->getMenuButton().getRight(), 1379 - 14);
    EXPECT_EQ (titleInk(), 0);

    bar->setSize (1380, barHeight);
    EXPECT_FALSE (bar->isCompact());
    EXPECT_EQ (bar->getBrandArea(), juce::Rectangle<int> (24, 0, 252, barHeight));
    EXPECT_EQ (bar->getMenuButton().getRight(), 1380 - 24);
    EXPECT_GT (titleInk(), 20);
}

TEST_F (TopBarTest, theButtonsGroupAndSceneAreaStandInARowFromTheRight)
{
    const auto& menu = bar->getMenuButton();
    const auto& learn = bar->getLearnButton();
    const auto& rec = bar->getRecordButton();
    const auto group = bar->getGroupArea();
    const auto scene = bar->getSceneArea();

    for (auto* b : { &menu, &learn, &rec })
    {
        EXPECT_EQ (b->getY(), 14);
        EXPECT_EQ (b->getHeight(), barHeight - 28);
        EXPECT_GE (b->getWidth(), TopBar::minButtonWidth);
        EXPECT_LE (b->getWidth(), TopBar::maxButtonWidth);
    }

    EXPECT_EQ (learn.getRight(), menu.getX() - 6);
    EXPECT_EQ (rec.getRight(), learn.getX() - 6);
    EXPECT_EQ (group.getRight(), rec.getX() - 12);
    EXPECT_EQ (group.getY(), 14);
    EXPECT_EQ (group.getHeight(), barHeight - 28);

    // s is the room left of the buttons after the gap of 12, the margin of 24 and the brand's 252.
    // The group gets what exceeds 348, held between 300 and 700. The scene area starts at 284 and
    // is group.getX() - 302 wide, so it ends 18 pixels before the group.
    const auto s = rec.getX() - 12 - 24 - 252;
    EXPECT_EQ (group.getWidth(), juce::jlimit (300, 700, s - 348));
    EXPECT_EQ (scene, juce::Rectangle<int> (24 + 252 + 8, 0, group.getX() - 276 - 26, barHeight));

    // The width is measured from a running time and not from REC, so the button need not grow when
    // a recording starts.
    const auto widestText = orvelui::textWidth ("  00:00:00", orvelui::skinFont (1, 13.0f));
    EXPECT_EQ (rec.getWidth(), juce::jlimit (56, 92, widestText + 24)) << "room for the take's time";
}

TEST (TopBarButtons, theWidestShrinksFirstWhileTheyExceedAFifthOfTheRoomAndNoneBelow56)
{
    struct Case
    {
        std::array<int, 3> texts;
        int avail;
        std::array<int, 3> widths;
    };

    // The first two widths are REC's and Learn's. A text gets 24 pixels of padding and is held
    // between 56 and 92; the sum and two gaps of 6 should fit in max (150, avail / 5). In the
    // third case 84 + 64 + 56 + 12 = 216 exceeds 200, so REC gives up 16 and ends at 68. In the
    // fourth, 74 + 74 + 56 + 12 is 216 as well, and the two equal widths lose 8 apiece. In the
    // last the limit is 150, yet 3 * 56 + 12 = 180 stands.
    const Case cases[] = {
        { { 40, 20, 20 }, 1000, { 64, 56, 56 } },   // within max(150, 200): as measured, at least 56
        { { 100, 90, 80 }, 2000, { 92, 92, 92 } },  // at most 92
        { { 60, 40, 20 }, 1000, { 68, 64, 56 } },   // REC alone shrinks to the limit
        { { 50, 50, 20 }, 1000, { 66, 66, 56 } },   // equals shrink in turn, REC first
        { { 100, 100, 100 }, 0, { 56, 56, 56 } },   // never below 56, even past the limit
    };

    for (const auto& c : cases)
        EXPECT_EQ (TopBar::fitButtonWidths (c.texts, c.avail), c.widths) << c.texts[0] << " " << c.avail;

    // 84, 74 and 56 with the gaps make 226, which is 26 too many. REC loses 10 to reach Learn's
    // 74, then both lose 8 and end at 66.
    const auto uneven = TopBar::fitButtonWidths ({ 60, 50, 20 }, 1000);
    EXPECT_EQ (uneven[0], uneven[1]) << "REC shrinks to Learn's width before Learn moves";
}

TEST_F (TopBarTest, aNarrowBarKeepsEveryButtonAt56OrMore)
{
    // A fifth of 600 is under 150, so the limit is 150. Three buttons of 56 with their gaps need
    // 180, so all three end at the minimum.
    bar->setSize (600, barHeight);

    for (auto* b : { &bar->getMenuButton(), &bar->getLearnButton(), &bar->getRecordButton() })
        EXPECT_EQ (b->getWidth(), 56);
}

TEST_F (TopBarTest, cpuAndLatencyTurnWarnPastTheirLimits)
{
    struct Case
    {
        double cpu, latency;
        const char* cpuText;
        bool cpuWarn;
        const char* latencyText;
        bool latencyWarn;
    };

    // The colour depends on the number and not on the rounded text: 9.96 ms reads as 10.0 ms
    // without a warning, while 10.0 warns. A load of exactly 0.80 is still normal.
    const Case cases[] = {
        { 0.80, 9.96, "80%", false, "10.0 ms", false },
        { 0.81, 10.0, "81%", true, "10.0 ms", true },
        { 0.0, 0.0, "0%", false, "0.0 ms", false },
        { 1.0, 42.26, "100%", true, "42.3 ms", true },
    };

    for (const auto& c : cases)
    {
        auto s = quietStatus();
        s.cpuLoad = c.cpu;
        s.latencyMs = c.latency;
        bar->setStatus (s);
        EXPECT_EQ (bar->getBox (3).caption, "CPU");
        EXPECT_EQ (bar->getBox (3).value, c.cpuText);
        EXPECT_EQ (bar->getBox (3).colour, c.cpuWarn ? Theme::warn : Theme::text) << c.cpu;
        EXPECT_EQ (bar->getBox (4).value, c.latencyText);
        EXPECT_EQ (bar->getBox (4).colour, c.latencyWarn ? Theme::warn : Theme::text) << c.latency;
    }
}

TEST_F (TopBarTest, routingAndSafeModeShowTheirWordsAndColours)
{
    auto s = quietStatus();
    EXPECT_EQ (bar->getBox (1).colour, Theme::text);
    EXPECT_EQ (bar->getBox (5).value, "Armed");
    EXPECT_EQ (bar->getBox (5).colour, Theme::greenLight);
    // This first paint places the SAFE MODE area that safeModeDot() reads; without it the dot
    // could be looked for at the position of an empty area.
    render();
    EXPECT_TRUE (closeColour (render().getPixelAt (safeModeDot().x, safeModeDot().y), Theme::ok, 6));

    s.deskMixes = true;
    s.autoBypassed = 2;
    bar->setStatus (s);
    EXPECT_EQ (bar->getBox (1).colour, Theme::greenLight);
    EXPECT_EQ (bar->getBox (5).value, "2 bypassed");
    EXPECT_EQ (bar->getBox (5).colour, Theme::warn);
    EXPECT_TRUE (closeColour (render().getPixelAt (safeModeDot().x, safeModeDot().y), Theme::warn, 6)) << "an amber dot";

    // Safe mode outranks the bypass count: with 2 bypassed the box reads Recovering, and it keeps
    // that word and the warning colour when the count goes back to 0.
    s.safeMode = true;
    bar->setStatus (s);
    EXPECT_EQ (bar->getBox (5).value, "Recovering");
    s.autoBypassed = 0;
    bar->setStatus (s);
    EXPECT_EQ (bar->getBox (5).value, "Recovering");
    EXPECT_EQ (bar->getBox (5).colour, Theme::warn);
}

TEST_F (TopBarTest, aPushRepaintsNothingOnlyTheGroupOrTheWholeBarByWhatChanged)
{
    render();
    const auto whole = bar->getLocalBounds();
    const auto group = bar->getGroupArea();

    struct Case
    {
        const char* what;
        std::function<void (TopBar::Status&)> change;
        // No value means that the push must not request a repaint.
        std::optional<juce::Rectangle<int>> repainted;
    };

    // A load drift of 0.003 is ignored, one of 0.005 is not. Elapsed time, routing words and desk
    // mixes repaint the group alone, whereas session name, device, safe mode and bypass count need
    // the whole bar.
    const std::vector<Case> cases {
        { "nothing", [] (TopBar::Status&) {}, std::nullopt },
        { "load by 0.003", [] (TopBar::Status& s) { s.cpuLoad += 0.003; }, std::nullopt },
        { "latency by 0.009", [] (TopBar::Status& s) { s.latencyMs += 0.009; }, std::nullopt },
        { "load by 0.005", [] (TopBar::Status& s) { s.cpuLoad += 0.005; }, group },
        { "a new elapsed text", [] (TopBar::Status& s) { s.elapsed = "00:12:04"; }, group },
        { "the routing words", [] (TopBar::Status& s) { s.routingText = "Custom"; }, group },
        { "desk mixes", [] (TopBar::Status& s) { s.deskMixes = true; }, group },
        { "the session name", [] (TopBar::Status& s) { s.sessionName = "Monday"; }, whole },
        { "the device", [] (TopBar::Status& s) { s.deviceName = "Other"; }, whole },
        { "safe mode", [] (TopBar::Status& s) { s.safeMode = true; }, whole },
        { "a bypassed plug-in", [] (TopBar::Status& s) { s.autoBypassed = 1; }, whole },
    };

    for (const auto& c : cases)
    {
        bar->setStatus (quietStatus());
        // The counter is read after the baseline push, because going back from the previous case's
        // status may itself repaint.
        const auto before = bar->getRepaintRequests();
        auto s = quietStatus();
        c.change (s);
        bar->setStatus (s);

        if (! c.repainted.has_value())
        {
            EXPECT_EQ (bar->getRepaintRequests(), before) << c.what;
            continue;
        }

        EXPECT_EQ (bar->getRepaintRequests(), before + 1) << c.what;
        EXPECT_EQ (bar->getLastRepaintArea(), *c.repainted) << c.what;
    }

    // Small drifts are stored all the same, so they add up to a change.
    auto s = quietStatus();
    bar->setStatus (s);
    s.cpuLoad += 0.003;
    bar->setStatus (s);
    EXPECT_EQ (bar->getStatus().cpuLoad, s.cpuLoad);
}

TEST_F (TopBarTest, theRecButtonShowsIdleRecordingAndFinishing)
{
    auto& rec = bar->getRecordButton();
    const auto recordTooltip = rec.getTooltip();

    EXPECT_EQ (rec.getButtonText(), "REC");
    EXPECT_EQ (rec.getProperties()["helpTitle"].toString(), "Record");
    EXPECT_TRUE (recordTooltip.startsWith ("Record the service"));
    EXPECT_EQ (rec.findColour (juce::TextButton::buttonColourId), Theme::controlHigh);
    EXPECT_EQ (rec.findColour (juce::TextButton::textColourOffId), Theme::danger);
    EXPECT_EQ (bar->getRecordDotColour(), Theme::danger);

    const auto before = bar->getRepaintRequests();
    // The text has no effect while nothing is recorded, so this call describes the idle look the
    // bar already has.
    bar->setRecordState (false, "ignored", false);
    EXPECT_EQ (bar->getRepaintRequests(), before) << "the same look twice repaints nothing";

    bar->setRecordState (true, "00:01:02", false);
    EXPECT_EQ (rec.getButtonText(), "00:01:02");
    EXPECT_EQ (rec.getTooltip(), "Recording: click to save, save as, or stop.");
    EXPECT_EQ (rec.findColour (juce::TextButton::buttonColourId), Theme::danger);
    EXPECT_EQ (rec.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffffff));
    EXPECT_EQ (bar->getRecordDotColour(), juce::Colour (0xffffffff));

    // Finishing is separate from recording: the button reads REC again, while the tooltip and the
    // dot's alpha of 115 show that work goes on.
    bar->setRecordState (false, {}, true);
    EXPECT_EQ (rec.getButtonText(), "REC");
    EXPECT_TRUE (bar->isFinishing());
    EXPECT_EQ (rec.getTooltip(), "Making the stereo files of the last recording...");
    EXPECT_EQ (bar->getRecordDotColour(), Theme::danger.withAlpha ((juce::uint8) 115)) << "the dimmed dot";

    // The dot is drawn left of the centred text, at least 8 px in.
    const auto image = render();
    const auto font = orvelui::skinFont (1, 13.0f);
    const auto textStart = rec.getX() + (rec.getWidth() - orvelui::textWidth ("REC", font)) / 2;
    const auto dotX = juce::jmax (rec.getX() + 8, textStart - 9);
    const auto dot = image.getPixelAt (dotX, rec.getBounds().getCentreY());
    // The dimmed dot mixes with the button behind it, so the check asks for a clear surplus of red
    // instead of an exact colour.
    EXPECT_GT (dot.getRed(), dot.getGreen() + 40) << dot.toDisplayString (true);

    // Back to idle, where the tooltip saved at the start has to return.
    bar->setRecordState (false, {}, false);
    EXPECT_EQ (rec.getTooltip(), recordTooltip);
    EXPECT_EQ (bar->getRecordDotColour(), Theme::danger);
}

TEST_F (TopBarTest, theLearnDotRepaintsOnlyWhenItChangesAndIsDrawnInTheAccent)
{
    const auto before = bar->getRepaintRequests();
    bar->setLearnDot (false);
    EXPECT_EQ (bar->getRepaintRequests(), before);
    bar->setLearnDot (true);
    EXPECT_EQ (bar->getRepaintRequests(), before + 1);

    const auto& learn = bar->getLearnButton();
    const auto image = render();
    EXPECT_TRUE (closeColour (image.getPixelAt (learn.getRight() - 5, learn.getY() + 3), orvelui::SkinPalette::accent, 10));
}

TEST_F (TopBarTest, aReleaseInEachClickAreaCallsItsCallbackAndElsewhereNothing)
{
    std::map<juce::String, int> calls;
    bar->onRoutingClick = [&calls] { ++calls["routing"]; };
    bar->onElapsedClick = [&calls] { ++calls["elapsed"]; };
    bar->onSafeModeClick = [&calls] { ++calls["safe"]; };
    bar->onMenu = [&calls] { ++calls["menu"]; };
    bar->onLearn = [&calls] { ++calls["learn"]; };
    bar->onRecord = [&calls] { ++calls["record"]; };

    // Calls the bar's own handler, so the child buttons play no part and no press has to come
    // before the release.
    const auto release = [this] (juce::Point<int> p) { bar->mouseUp (test::mouseAt (*bar, p.toFloat(), {})); };

    release (bar->getGroupArea().getCentre());
    EXPECT_TRUE (calls.empty()) << "the areas are empty before the first paint";

    render();
    // Without this check the releases below could aim at empty rectangles.
    ASSERT_FALSE (bar->getRoutingArea().isEmpty());

    release (bar->getRoutingArea().getCentre());
    release (bar->getElapsedArea().getCentre());
    release (bar->getSafeModeArea().getCentre());
    release (bar->getGroupArea().getTopLeft() + juce::Point<int> (20, 20)); // SESSION
    release ({ 5, 5 });
    release (bar->getSceneArea().getCentre());
    // Comparing the whole map also proves that the SESSION box, the margin and the scene area
    // added no key. The lookups by name come afterwards, because operator[] inserts a missing key
    // with 0.
    EXPECT_EQ (calls, (std::map<juce::String, int> { { "routing", 1 }, { "elapsed", 1 }, { "safe", 1 } }));

    test::clickAt (bar->getMenuButton(), { 10, 10 });
    test::clickAt (bar->getLearnButton(), { 10, 10 });
    test::clickAt (bar->getRecordButton(), { 10, 10 });
    EXPECT_EQ (calls["menu"], 1);
    EXPECT_EQ (calls["learn"], 1);
    EXPECT_EQ (calls["record"], 1);

    // A group too narrow to draw keeps the areas of its last paint.
    const auto routing = bar->getRoutingArea();
    bar->setSize (380, barHeight);
    // Makes sure that the resize really produced a group too narrow to draw, or the comparison
    // after the paint would prove nothing.
    ASSERT_LT (bar->getGroupArea().getWidth(), 120);
    render();
    EXPECT_EQ (bar->getRoutingArea(), routing);

    // Callbacks left empty do nothing.
    TopBar bare;
    bare.setSize (1440, barHeight);
    // Calling an empty std::function throws, so the bar has to test its callbacks before using
    // them. The paint comes first because a release on an area that is still empty would not reach
    // that test.
    test::renderComponent (bare);
    bare.mouseUp (test::mouseAt (bare, bare.getSafeModeArea().getCentre().toFloat(), {}));
    test::clickAt (bare.getMenuButton(), { 10, 10 });
}

} // namespace
} // namespace tarvik
