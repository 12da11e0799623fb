// The user keys bar: where its keys lie, which keys count as set up, what
// each shows and says, what a click, a release and a right-click do, and the
// beat flash of a tap key.
#include "show/UserKeysBar.h"

#include "engine/AudioEngine.h"
#include "engine/userkeys/UserKeys.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"
#include "ui/Skins.h"
#include "ui/UiTestHelpers.h"
#include "views/ViewTestHelpers.h"

namespace tarvik
{
namespace
{
constexpr int barHeight = 50;
// The colours here are those of the design; a test passes them through skinColour before it
// compares pixels.
constexpr juce::uint32 panelDesign = 0xff121211;
constexpr juce::uint32 keyFillDesign = 0xff24221f;
constexpr juce::uint32 tapFlashDesign = 0xff52d3a3;
constexpr juce::uint32 tapLineDesign = 0xff2f5a4b;

// The engine holds no plug-in with this uid. That is enough for the tests here, which need a
// target to be present or counted, not driven.
TempoTarget delayTarget()
{
    TempoTarget target;
    target.uid = "delay-1";
    target.param = 0;
    return target;
}

// Records what the bar asks for: presses and releases through the engine's keys, requests for a
// set-up through the bar. A test can then check their order, and that nothing else came.
class UserKeysBarTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        bar = std::make_unique<UserKeysBar> (engine);
        bar->setSize (1048, barHeight);
        // The test's own time replaces the bar's clock, so a picture can be taken at an exact
        // point of a beat.
        bar->clock = [this] { return nowMs; };
        keys().onAction = [this] (int key, bool down) { actions.add (juce::String (down ? "press " : "release ") + juce::String (key)); };
        bar->onSetUp = [this] (int key) { setUps.add (key); };
    }

    void TearDown() override
    {
        // This hook sits in the engine's keys, not in the bar, so it does not go with the bar and
        // is cleared by hand.
        keys().onAction = nullptr;
        bar.reset();
        UiKitTest::TearDown();
    }

    UserKeys& keys() { return engine.userKeys; }
    juce::Point<float> centreOf (int key) const { return bar->keyBounds (key).getCentre().toFloat(); }
    // Drawn at scale 1, so a pixel of the image has the same coordinates as in the bar.
    juce::Image snapshot() { return bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f); }

    AudioEngine engine;
    std::unique_ptr<UserKeysBar> bar;
    juce::StringArray actions;
    juce::Array<int> setUps;
    double nowMs = 0.0;
};

TEST_F (UserKeysBarTest, keysLieAtTheirPlacesAndNoneExistsBelowABarOf160Pixels)
{
    struct Case
    {
        int width;
        juce::Point<int> point;
        int expected;
    };

    // The results fit a key width of (bar width - 152) / 8 in whole pixels, at most 112: 159 gives
    // 0, 160 gives 1 and 1048 gives 112. The keys start at x 86 with gaps of 8, so the second one
    // at full width begins at 86 + 112 + 8 = 206. Right and bottom edges no longer belong to a
    // key.
    const Case cases[] = {
        { 159, { 86, 8 }, -1 },       // key width 0: nothing to hit
        { 160, { 86, 8 }, 0 },        // key width 1
        { 160, { 87, 8 }, -1 },
        { 160, { 95, 41 }, 1 },       // second key at 86 + 9, last row 8 + 33
        { 160, { 95, 42 }, -1 },
        { 1048, { 86, 8 }, 0 },
        { 1048, { 197, 20 }, 0 },     // last column of the first key
        { 1048, { 198, 20 }, -1 },    // the gap
        { 1048, { 206, 20 }, 1 },
        { 1048, { 926, 41 }, 7 },
        { 1048, { 1038, 20 }, -1 },   // just past the eighth key
        { 1048, { 100, 7 }, -1 },     // above the keys
        { 1048, { 40, 20 }, -1 },     // the title
    };

    for (const auto& c : cases)
    {
        bar->setSize (c.width, barHeight);
        EXPECT_EQ (bar->keyIndexAt (c.point), c.expected) << "width " << c.width << " at " << c.point.toString();
    }

    bar->setSize (1048, barHeight);
    EXPECT_EQ (bar->keyBounds (7), juce::Rectangle<int> (926, 8, 112, 34));
    // The keys stay 34 high and are centred: (60 - 34) / 2 = 13, against 8 in a bar of 50.
    bar->setSize (2000, 60);
    EXPECT_EQ (bar->keyBounds (1), juce::Rectangle<int> (206, 13, 112, 34)) << "never wider than 112";
    // The bounds can still be asked for in a bar that is too narrow, but they have no width.
    bar->setSize (159, barHeight);
    EXPECT_LE (bar->keyBounds (0).getWidth(), 0);
}

TEST_F (UserKeysBarTest, aKeyIsSetUpByAnythingButItsMidiTriggerAndShowsItsLabelAndDetail)
{
    struct Case
    {
        const char* what;
        std::function<void (UserKey&)> make;
        bool setUp;
        const char* label;
        const char* detail;
    };

    // The key is number 3 counted from 0, hence "Key 4". The detail shows the tempo in whole BPM
    // first, for a set tempo or a tap key with delays, then the MIDI trigger, then the F-key. A
    // MIDI trigger shows its detail even on a key that does not count as set up.
    const Case cases[] = {
        { "empty", [] (UserKey&) {}, false, "+ Set up", "" },
        { "MIDI only", [] (UserKey& k) { k.midi = UserKey::noteTrigger; k.midiNumber = 60; }, false, "+ Set up", "C3" },
        { "a name", [] (UserKey& k) { k.name = "Verbs"; }, true, "Verbs", "" },
        { "plug-ins", [] (UserKey& k) { k.plugins.add ("a"); }, true, "Key 4", "" },
        { "an F-key", [] (UserKey& k) { k.fKey = 3; }, true, "Key 4", "F3" },
        { "MIDI beats the F-key", [] (UserKey& k) { k.fKey = 3; k.midi = UserKey::controllerTrigger; k.midiNumber = 64; }, true, "Key 4", "CC 64" },
        { "another kind", [] (UserKey& k) { k.kind = UserKey::Kind::mute; }, true, "Key 4", "" },
        { "tap without delays", [] (UserKey& k) { k.kind = UserKey::Kind::tap; k.fKey = 2; }, true, "Delay tap", "F2" },
        { "tap with delays", [] (UserKey& k) { k.kind = UserKey::Kind::tap; k.bpm = 96.6; k.tempoTargets.push_back (delayTarget()); }, true, "Delay tap", "97 BPM" },
        { "tempo targets alone", [] (UserKey& k) { k.tempoTargets.push_back (delayTarget()); }, true, "Key 4", "" },
        { "set tempo", [] (UserKey& k) { k.kind = UserKey::Kind::setTempo; k.fixedBpm = 132.4; k.name = "Fast"; }, true, "Fast", "132 BPM" },
    };

    for (const auto& c : cases)
    {
        // A fresh key for each case, so nothing set by an earlier one is left over.
        UserKey key;
        c.make (key);
        EXPECT_EQ (isUserKeySetUp (key), c.setUp) << c.what;
        EXPECT_EQ (userKeyLabel (key, 3), juce::String (c.label)) << c.what;
        EXPECT_EQ (userKeyDetail (key), juce::String (c.detail)) << c.what;
    }
}

TEST_F (UserKeysBarTest, tooltipsSayWhatTheKeyUnderTheMouseDoes)
{
    // These are the engine's own keys, so the bar sees the changes without being told.
    auto& k = keys().keys;
    k[1].midi = UserKey::noteTrigger;
    k[2].kind = UserKey::Kind::tap;
    k[3].kind = UserKey::Kind::tap;
    k[3].bpm = 123.45;
    k[3].tempoTargets = { delayTarget(), delayTarget() };
    k[4].name = "Named";
    // No plug-in in the engine has these uids, so they count as gone and not as on.
    k[5].plugins.addArray ({ "gone-1", "gone-2" });
    k[6].kind = UserKey::Kind::sceneGo;
    k[6].fKey = 5;
    k[7].plugins.add ("gone-3");
    k[7].off = true;

    struct Case
    {
        juce::Point<int> where;
        const char* text;
    };

    const Case cases[] = {
        { { 20, 20 }, "User Keys: click (or press its pad) to switch its plug-ins off and on. Right-click to set one up." },
        { bar->keyBounds (0).getCentre(), "Empty key 1: click to set it up" },
        { bar->keyBounds (1).getCentre(), "Empty key 2: click to set it up" },
        { bar->keyBounds (2).getCentre(), "Delay tap: no delays chosen yet (right-click)" },
        { bar->keyBounds (3).getCentre(), "Delay tap: 123.5 BPM on 2 delays. Tap with the song." },
        { bar->keyBounds (4).getCentre(), "No plug-ins chosen yet (right-click)" },
        { bar->keyBounds (5).getCentre(), "0 plug-ins on (2 gone). Right-click to change it." },
        { bar->keyBounds (6).getCentre(), "Next scene (GO). Also F5 on the keyboard. Right-click to change it." },
        { bar->keyBounds (7).getCentre(), "0 plug-ins OFF (1 gone). Right-click to change it." },
    };

    

    for (const auto& c : cases)
    {
        // getTooltip takes no position but goes by the mouse, so the mouse is moved there first,
        // in screen coordinates.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ((bar->getScreenPosition() + c.where).toFloat());
        EXPECT_EQ (bar->getTooltip(), juce::String (c.text)) << c.where.toString();
    }

    // Answers yes for whichever key is asked about, which adds "(lit)" to the text of an action
    // key.
    keys().isActionOn = [] (int) { return true; };
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ((bar->getScreenPosition() + bar->keyBounds (6).getCentre()).toFloat());
    EXPECT_EQ (bar->getTooltip(), "Next scene (GO) (lit). Also F5 on the keyboard. Right-click to change it.");
    keys().isActionOn = nullptr;
}

TEST_F (UserKeysBarTest, aClickPressesASetUpKeyAndTheReleaseAnywhereLetsItGo)
{
    // An action kind is enough to make the key count as set up; without it the click would ask for
    // the set-up instead of pressing.
    keys().keys[2].kind = UserKey::Kind::sceneGo;
    // This point lies on the key's plain fill. It is read before the press, as the shade is
    // measured against it.
    const auto unpressed = snapshot().getPixelAt (bar->keyBounds (2).getX() + 20, bar->keyBounds (2).getY() + 4);

    bar->mouseDown (test::mouseAt (*bar, centreOf (2), test::leftButton));
    EXPECT_EQ (actions, juce::StringArray ({ "press 2" }));
    EXPECT_EQ (bar->getHeldKey(), 2);
    const auto held = snapshot().getPixelAt (bar->keyBounds (2).getX() + 20, bar->keyBounds (2).getY() + 4);
    EXPECT_EQ (held, brighterBy (unpressed, 0.15f)) << "the held key is shaded";

    // The release comes far outside the bar, with the press still noted at the key. It must go to
    // the held key and not to whatever is under the mouse, or the key would stay pressed.
    bar->mouseUp (test::mouseAt (*bar, { -300.0f, 400.0f }, test::leftButton, centreOf (2)));
    EXPECT_EQ (actions, juce::StringArray ({ "press 2", "release 2" }));
    EXPECT_EQ (bar->getHeldKey(), -1);
    EXPECT_TRUE (setUps.isEmpty());
}

TEST_F (UserKeysBarTest, aRightClickOrAClickOnAKeyNotSetUpAsksForTheSetUpAndPressesNothing)
{
    keys().keys[2].kind = UserKey::Kind::sceneGo;
    keys().keys[5].midi = UserKey::controllerTrigger; // a MIDI trigger alone is no set-up
    const juce::Point<int> probe (bar->keyBounds (2).getX() + 20, bar->keyBounds (2).getY() + 4);
    // Key 2 is set up, so a left click would shade this point; the picture after the right-click
    // must match it exactly.
    const auto before = snapshot().getPixelAt (probe.x, probe.y);

    bar->mouseDown (test::mouseAt (*bar, centreOf (2), test::rightButton));
    EXPECT_EQ (bar->getHeldKey(), -1);
    EXPECT_EQ (snapshot().getPixelAt (probe.x, probe.y), before) << "no shade for a right-click";
    bar->mouseUp (test::mouseAt (*bar, centreOf (2), test::rightButton));

    test::clickAt (*bar, centreOf (5));
    test::clickAt (*bar, { 40.0f, 25.0f }); // the title: nothing

    // Each of the two keys asks once, in the order of the clicks, and the title adds nothing.
    EXPECT_EQ (setUps, juce::Array<int> ({ 2, 5 }));
    EXPECT_TRUE (actions.isEmpty());

    // Calling an empty function would throw, so the bar has to check for one before it asks.
    bar->onSetUp = nullptr;
    test::clickAt (*bar, centreOf (0), test::rightButton); // nobody asked: nothing at all
    EXPECT_TRUE (actions.isEmpty());
}

TEST_F (UserKeysBarTest, aKeyNotSetUpIsDashedAndASetUpKeyWithItsColourShowsItsBar)
{
    // The name alone makes this key count as set up, so its colour may show.
    keys().keys[0].name = "Talk";
    keys().keys[0].colour = 0xffe0503c;
    keys().keys[1].colour = 0xff3cb4e0; // not set up: its colour is not shown
    keys().keys[1].midi = UserKey::noteTrigger;
    const auto image = snapshot();
    const auto panel = juce::Colour (orvelui::skinColour (panelDesign));

    const auto first = bar->keyBounds (0), second = bar->keyBounds (1);
    EXPECT_TRUE (test::pixelIs (image, first.getX() + 4, first.getCentreY(), juce::Colour (0xffe0503c)));
    EXPECT_TRUE (test::pixelIs (image, first.getX() + 20, first.getY() + 4, juce::Colour (orvelui::skinColour (keyFillDesign))));
    // Searches the strip at the left where the first key has its colour bar. The tolerance of 20
    // would also catch a blended trace of the colour.
    EXPECT_EQ (test::countPixels (image, { second.getX() + 3, second.getY() + 6, 4, 22 }, juce::Colour (0xff3cb4e0), 20), 0);

    // Along the top edge: the set-up key's outline is solid, the other one's broken.
    const juce::Rectangle<int> solidEdge (first.getX() + 10, first.getY(), first.getWidth() - 20, 1);
    // Ten pixels are left out at each end to keep clear of the corners, which leaves 92 of the
    // 112.
    const juce::Rectangle<int> dashedEdge (second.getX() + 10, second.getY(), second.getWidth() - 20, 1);
    EXPECT_EQ (test::countPixels (image, solidEdge, panel, 1), 0);
    const auto gaps = test::countPixels (image, dashedEdge, panel, 1);
    // Where the panel shows through is a gap. Between 23 and 69 of the 92 pixels must be gaps,
    // which rules out both a solid outline and a missing one.
    EXPECT_GT (gaps, dashedEdge.getWidth() / 4);
    EXPECT_LT (gaps, dashedEdge.getWidth() * 3 / 4);
}

TEST_F (UserKeysBarTest, aTapKeyFlashesInTheFirst100MsOfEachBeatAndOnlyItMakesTheTimerRepaint)
{
    auto& tap = keys().keys[4];
    tap.kind = UserKey::Kind::tap;
    tap.bpm = 120.0; // a beat of 500 ms

    // Real time passes here so that the timer gets the chance to run; a count of 0 read at once
    // would say nothing.
    test::pumpFor (200);
    EXPECT_EQ (bar->getTimerRepaints(), 0) << "without delay targets nothing can flash";
    EXPECT_FALSE (UserKeysBar::isBeatFlash (tap, 0.0));

    tap.tempoTargets.push_back (delayTarget());

    // The time within the beat decides: 1000 is a whole number of 500 ms beats and flashes, 1100
    // is 100 ms into one and no longer does.
    for (const auto& [time, flash] : std::vector<std::pair<double, bool>> {
             { 0.0, true }, { 99.9, true }, { 100.0, false }, { 499.0, false }, { 1000.0, true }, { 1100.0, false } })
        EXPECT_EQ (UserKeysBar::isBeatFlash (tap, time), flash) << time;

    // At 1500 ms a beat, 1550 is 50 ms into the second one and flashes. Read as 10 BPM, a beat
    // would last 6000 ms and 1550 would be dark.
    tap.bpm = 10.0; // read as 40: a beat of 1500 ms
    EXPECT_TRUE (UserKeysBar::isBeatFlash (tap, 1550.0));
    EXPECT_FALSE (UserKeysBar::isBeatFlash (tap, 500.0));
    tap.bpm = 120.0;

    const auto box = bar->keyBounds (4);
    // 20 ms into a beat, so the outline has the flash colour; 1300 below is 300 ms into one and
    // shows the resting line.
    nowMs = 1020.0;
    EXPECT_TRUE (test::pixelIs (snapshot(), box.getX(), box.getCentreY(), juce::Colour (orvelui::skinColour (tapFlashDesign)), 3));
    nowMs = 1300.0;
    EXPECT_TRUE (test::pixelIs (snapshot(), box.getX(), box.getCentreY(), juce::Colour (orvelui::skinColour (tapLineDesign)), 3));

    // The bar's clock stands still at 1300 meanwhile, so the timer repaints for a tap key with
    // delays even when no new beat begins.
    EXPECT_TRUE (test::pumpUntil ([this] { return bar->getTimerRepaints() >= 2; }));
}
} // namespace
} // namespace tarvik
