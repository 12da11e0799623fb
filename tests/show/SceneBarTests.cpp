// The scene bar: its texts and buttons for each place in the running order,
// the fade track, the NEXT part's width and which clicks open the list.
#include "show/SceneBar.h"

#include "show/SceneColours.h"

#include "kit/SceneTestKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"
#include "ui/Skins.h"
#include "views/ViewTestHelpers.h"

namespace tarvik
{
namespace
{
// Drives a real SceneBar over the fixture's scenes and checks its texts, buttons, geometry and
// pixels. Changes in the scenes reach the bar through scenes.onChange, which calls refresh. Fade
// progress takes another path: a test sets nowMs, runs scenes.timerCallback() to move the fade,
// and then calls updateFadeProgress, in that order. Expected colours are design values passed
// through orvelui::shown, since the skin decides what is really drawn.
constexpr juce::uint32 accentDesign = scenecolours::accent;
constexpr juce::uint32 panelDesign = scenecolours::panel;

class SceneBarTest : public test::SceneViewTest
{
protected:
    SceneBarTest()
    {
        bar = std::make_unique<SceneBar> (scenes);
        bar->setSize (600, 72);
        scenes.onChange = [this] { bar->refresh(); };
    }

    ~SceneBarTest() override
    {
        // The scenes belong to the base class and outlive the bar, so a change after the reset
        // would call refresh through a null pointer.
        scenes.onChange = nullptr;
        bar.reset();
    }

    std::unique_ptr<SceneBar> bar;
};

TEST_F (SceneBarTest, eachPlaceInTheRunningOrderShowsItsTextsAndButtons)
{
    struct Case
    {
        const char* what;
        int scenesStored, current;
        const char* header;
        const char* main;
        // NEXT and GO both need a scene after the current one; with none current (-1) that is
        // scene 0. Back needs one before it, so it is off at -1 and at 0.
        bool next, back, go;
    };

    const Case cases[] = {
        { "no scenes", 0, -1, "SCENES", "Click to add scenes", false, false, false },
        { "one stored, none current", 1, -1, "1 SCENE", "Press GO to start", true, false, true },
        { "three stored, none current", 3, -1, "3 SCENES", "Press GO to start", true, false, true },
        { "the first current", 3, 0, "SCENE 1 OF 3", "Intro", true, false, true },
        { "the middle current", 3, 1, "SCENE 2 OF 3", "Sermon", true, true, true },
        { "the last current", 3, 2, "SCENE 3 OF 3", "Outro", false, true, false },
    };

    for (const auto& c : cases)
    {
        scenes.clear();
        const char* names[] = { "Intro", "Sermon", "Outro" };

        for (int i = 0; i < c.scenesStored; ++i)
            scenes.store (names[i]);

        // Storing can itself leave a scene current, so the index of the case is set afterwards.
        setCurrent (c.current);
        bar->refresh();

        EXPECT_EQ (bar->getHeaderText(), c.header) << c.what;
        EXPECT_EQ (bar->getMainText(), c.main) << c.what;
        EXPECT_EQ (bar->getNextWidth() > 0, c.next) << c.what;
        EXPECT_EQ (bar->getBackButton().isEnabled(), c.back) << c.what;
        EXPECT_EQ (bar->getGoButton().isEnabled(), c.go) << c.what;
    }
}

TEST_F (SceneBarTest, goAndBackRecallTheNeighboursAndCountOnceEach)
{
    test::ScopedUsageCounts usage;
    storeScenes ({ "Intro", "Sermon" });
    setCurrent (-1);
    bar->refresh();

    test::clickAt (bar->getGoButton(), { 5, 5 });
    EXPECT_EQ (scenes.getCurrentIndex(), 0) << "GO recalls the first scene";
    // No refresh is called by hand after the click, so the recall itself must bring the buttons up
    // to date.
    EXPECT_TRUE (bar->getGoButton().isEnabled());
    EXPECT_FALSE (bar->getBackButton().isEnabled());

    test::clickAt (bar->getGoButton(), { 5, 5 });
    EXPECT_EQ (scenes.getCurrentIndex(), 1);
    EXPECT_FALSE (bar->getGoButton().isEnabled());

    test::clickAt (bar->getBackButton(), { 5, 5 });
    EXPECT_EQ (scenes.getCurrentIndex(), 0);
    EXPECT_EQ (usage.count ("scene_go"), 2);
    EXPECT_EQ (usage.count ("scene_back"), 1);
}

TEST_F (SceneBarTest, theLayoutPutsGoBackAndTheTextAreaInOneBand)
{
    // The layout runs from the right: GO starts at 600 - 86 = 514, Back at 514 - 6 - 40 = 468, and
    // the text area ends 10 px before that at 458. The 14 px above and below leave a height of 44.
    EXPECT_EQ (bar->getGoButton().getBounds(), juce::Rectangle<int> (600 - 86, 14, 86, 72 - 28));
    EXPECT_EQ (bar->getBackButton().getBounds(), juce::Rectangle<int> (600 - 86 - 6 - 40, 14, 40, 72 - 28));
    EXPECT_EQ (bar->getTextArea(), juce::Rectangle<int> (0, 14, 600 - 86 - 6 - 40 - 10, 72 - 28));
    EXPECT_TRUE ((bool) bar->getGoButton().getProperties()["primary"]);

    bar->setSize (60, 20);
    // At 60 px GO takes the whole width instead of its 86. The height would be 20 - 28, so it
    // stops at 0 and does not go negative.
    EXPECT_EQ (bar->getGoButton().getBounds(), juce::Rectangle<int> (0, 14, 60, 0));
    EXPECT_TRUE (bar->getTextArea().isEmpty());
}

TEST_F (SceneBarTest, aVeryLongNextNameTakesAtMostHalfTheInnerWidth)
{
    scenes.store ("Now");
    scenes.store (juce::String::repeatedString ("x", 1000));
    setCurrent (0);
    bar->refresh();

    // The text area is 458 px wide here, so the inner width is 434 and the NEXT part may take 217.
    const auto inner = bar->getTextArea().getWidth() - 24;
    EXPECT_EQ (bar->getNextWidth(), inner / 2);

    // The new name must shrink the NEXT part without a refresh by hand, though not below its
    // minimum of 44 px.
    scenes.renameScene (1, "Hi");
    EXPECT_LT (bar->getNextWidth(), inner / 2);
    EXPECT_GE (bar->getNextWidth(), 44);
    test::renderComponent (*bar);
}

class SceneBarSkins : public SceneBarTest,
                      public testing::WithParamInterface<int>
{
protected:
    // The skin is shared by the whole program. Putting it back here also works when an assertion
    // ends the test early.
    ~SceneBarSkins() override { orvelui::setSkin (0); }
};

TEST_P (SceneBarSkins, theFadeTrackFillsOverTheFadeAndGoesAtItsEndRepaintingOnlyItsStrip)
{
    orvelui::setSkin (GetParam());
    channel (0).faderDb = 0.0f;
    scenes.store ("Loud");
    scenes.getScene (0)->fade = 10.0;
    // The scene holds 0 dB, so moving the fader to -20 gives the recall something to fade.
    channel (0).faderDb = -20.0f;

    const auto area = bar->getTextArea();
    // The text area ends at y = 58, so this is row 54, the top row of the strip that a progress
    // change repaints.
    const auto trackY = area.getBottom() - 3 - 2 + 1;
    const auto accent = orvelui::shown (accentDesign);
    const auto faint = orvelui::shown (panelDesign).overlaidWith (accent.withAlpha ((juce::uint8) 0x33));

    bar->updateFadeProgress();
    // -1 means no fade, which keeps it apart from 0, a fade that has only begun.
    EXPECT_EQ (bar->getFadeProgress(), -1.0f);
    auto image = test::renderComponent (*bar);
    EXPECT_TRUE (test::pixelIs (image, area.getCentreX(), trackY, orvelui::shown (panelDesign), 3)) << "no track without a fade";

    scenes.recall (0);
    // Counted after the recall, because the recall may ask for repaints of its own through
    // onChange.
    const auto before = bar->getRepaintRequests();
    bar->updateFadeProgress();
    EXPECT_EQ (bar->getFadeProgress(), 0.0f);
    EXPECT_EQ (bar->getRepaintRequests(), before + 1);
    EXPECT_EQ (bar->getLastRepaintArea(), area.withTop (area.getBottom() - 4));
    bar->updateFadeProgress();
    EXPECT_EQ (bar->getRepaintRequests(), before + 1) << "the same value repaints nothing";

    image = test::renderComponent (*bar);
    EXPECT_TRUE (test::pixelIs (image, area.getCentreX(), trackY, faint, 4)) << "the empty track";

    nowMs = 5000.0;
    scenes.timerCallback();
    bar->updateFadeProgress();
    EXPECT_FLOAT_EQ (bar->getFadeProgress(), 0.5f);
    image = test::renderComponent (*bar);
    // The track is inset 8 px at both ends, so it is 442 px long and half filled up to x = 229.
    // The probes at 118 and 339 lie well to either side.
    EXPECT_TRUE (test::pixelIs (image, area.getX() + 8 + (area.getWidth() - 16) / 4, trackY, accent, 4)) << "filled half";
    EXPECT_TRUE (test::pixelIs (image, area.getX() + 8 + 3 * (area.getWidth() - 16) / 4, trackY, faint, 4)) << "the rest";

    nowMs = 10000.0;
    scenes.timerCallback();
    bar->updateFadeProgress();
    EXPECT_EQ (bar->getFadeProgress(), -1.0f);
    image = test::renderComponent (*bar);
    EXPECT_TRUE (test::pixelIs (image, area.getCentreX(), trackY, orvelui::shown (panelDesign), 3)) << "gone at the end";
}

INSTANTIATE_TEST_SUITE_P (DarkAndBright, SceneBarSkins, testing::Values (0, 1));

TEST_F (SceneBarTest, onlyTheTextAreaOpensTheListItsLeftAndTopEdgesIncluded)
{
    int opened = 0;
    bar->onOpenList = [&opened] { ++opened; };
    const auto area = bar->getTextArea();
    const auto release = [this] (int x, int y) { bar->mouseUp (test::mouseAt (*bar, { (float) x, (float) y }, {})); };

    // A rectangle includes its left and top edges but not its right and bottom ones, so the last
    // pixel that counts is (457, 57).
    release (area.getX(), area.getY());
    EXPECT_EQ (opened, 1) << "top-left corner";
    release (area.getRight() - 1, area.getBottom() - 1);
    EXPECT_EQ (opened, 2) << "bottom-right pixel";

    for (const auto p : { juce::Point<int> (area.getRight(), area.getCentreY()),              // the gap before Back
                          juce::Point<int> (area.getRight() + 9, area.getCentreY()),
                          juce::Point<int> (bar->getBackButton().getRight() + 2, area.getCentreY()), // between Back and GO
                          juce::Point<int> (area.getCentreX(), area.getY() - 1),
                          juce::Point<int> (area.getCentreX(), area.getBottom()) })
        release (p.x, p.y);

    EXPECT_EQ (opened, 2);

    storeScenes ({ "A", "B" });
    setCurrent (0);
    test::clickAt (bar->getGoButton(), { 5, 5 });
    test::clickAt (bar->getBackButton(), { 5, 5 });
    EXPECT_EQ (opened, 2) << "the buttons keep their clicks";
}

TEST_F (SceneBarTest, theCurrentNameIsBrightAndTheHintDimmer)
{
    const auto bright = orvelui::shown (0xffeee9e0), mid = orvelui::shown (0xffa9a296);
    const auto line = juce::Rectangle<int> (12, 14 + 19, 200, 20);

    auto image = test::renderComponent (*bar);
    EXPECT_GT (test::countPixels (image, line, mid, 30), 10) << "Click to add scenes";
    // The tolerance is tighter than for the dimmer colour, so that blended glyph edges are not
    // taken for bright text.
    EXPECT_EQ (test::countPixels (image, line, bright, 6), 0);

    // Storing leaves the scene current, so its name replaces the hint without a call to
    // setCurrent.
    storeScenes ({ "Welcome" });
    image = test::renderComponent (*bar);
    EXPECT_GT (test::countPixels (image, line, bright, 30), 10);
}

} // namespace
} // namespace tarvik
