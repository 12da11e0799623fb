// The window's learn panel, skin change and audio settings dialog: opening
// and closing Learn with what it stores and counts, the deferred close, the
// lessons, the skins as a rendered window shows them, and the dialog.
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "setup/QuickSetupWizard.h"
#include "support/ProgramFixture.h"
#include "ui/Skins.h"
#include "ui/SkinPalette.h"
#include "ui/Theme.h"
#include "views/TarvikLookAndFeel.h"
#include "views/ViewTestHelpers.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Each test builds a real MainComponent from its own MainComponentKit, acts on it through
// windowSettings() or a view's callback, and then reads the result from the views, the kit's
// settings and the usage counts. Learn is opened and closed by showLearn(), while the panel's own
// cross only posts a close, so those checks must run the message loop. The skin tests share a
// fixture because the skin and the default look and feel belong to the whole program, not to one
// window. The dialog test needs a display and finds its window by searching the desktop.
TEST (MainComponentLearn, openingStoresTheVersionClearsTheDotCountsOnceAndTakesTheRightColumn)
{
    // Locals are destroyed in reverse order, so the window goes first, while the kit that holds
    // its settings is still there.
    test::MainComponentKit kit;
    test::ScopedUsageCounts usage;
    auto component = kit.make();
    component->setSize (1440, 900);
    auto& bar = component->views().topBar;
    ASSERT_TRUE (bar.isLearnDotShown()) << "nothing seen yet";

    component->windowSettings().showLearn (false);
    EXPECT_EQ (component->windowSettings().getLearnPanel(), nullptr);
    EXPECT_FALSE (kit.settings->containsKey ("learn.seen")) << "closing while closed stores nothing";

    component->windowSettings().showLearn (true);
    // The address is kept so that the second showLearn (true) below can be shown to reuse this
    // panel, not build another one in its place.
    auto* panel = component->windowSettings().getLearnPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), component.get());
    EXPECT_TRUE (panel->isVisible());
    // A third of 1440 is 480, so the cap of 360 applies: the panel starts at x = 1080 and, below
    // the 72 pixels left free at the top, is 828 high.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1440 - 360, 72, 360, 900 - 72)) << "min (W / 3, 360) at the right";
    EXPECT_LT (component->views().masterPanel.getRight(), panel->getX()) << "the rest moves left of it";
    EXPECT_EQ (panel->getTitle(), "Learn Orvel Rack");
    EXPECT_EQ (panel->getLessons().size(), 10u);
    EXPECT_EQ (kit.settings->getValue ("learn.seen"), "0.28.0");
    EXPECT_FALSE (bar.isLearnDotShown());
    EXPECT_EQ (usage.count ("learn_open"), 1);

    component->windowSettings().showLearn (true);
    EXPECT_EQ (component->windowSettings().getLearnPanel(), panel) << "open while open: the same panel";
    EXPECT_EQ (usage.count ("learn_open"), 1);

    component->windowSettings().showLearn (false);
    EXPECT_EQ (component->windowSettings().getLearnPanel(), nullptr);
    EXPECT_EQ (component->views().masterPanel.getRight(), 1440 - 24) << "laid out again without it";
    EXPECT_EQ (kit.settings->getValue ("learn.seen"), "0.28.0") << "closing keeps what was seen";
    EXPECT_EQ (usage.count ("learn_open"), 1);

    // A narrow window gives it a third of the width; the top bar's Learn toggles it.
    component->setSize (1020, 720);
    test::clickAt (bar.getLearnButton(), { 5.0f, 5.0f });
    ASSERT_NE (component->windowSettings().getLearnPanel(), nullptr) << "the top bar's Learn opens it";
    // 1020 / 3 = 340 is under the cap of 360, so here the third decides the width, where the 1440
    // window above was held by the cap.
    EXPECT_EQ (component->windowSettings().getLearnPanel()->getWidth(), 340);
    test::clickAt (bar.getLearnButton(), { 5.0f, 5.0f });
    EXPECT_EQ (component->windowSettings().getLearnPanel(), nullptr) << "and closes it";
    // Two openings so far, one by showLearn() and one by the button; the click that closed the
    // panel added nothing.
    EXPECT_EQ (usage.count ("learn_open"), 2);

    // The home screen's Learn leaves the home screen for the panel.
    component->views().homeScreen.setVisible (true);
    ASSERT_TRUE (component->views().homeScreen.isVisible());
    component->views().homeScreen.onLearn();
    EXPECT_FALSE (component->views().homeScreen.isVisible());
    EXPECT_NE (component->windowSettings().getLearnPanel(), nullptr);
    EXPECT_EQ (usage.count ("learn_open"), 3);
}

TEST (MainComponentLearn, aStoredSeenVersionShowsNoDotAndAnOlderOneDoes)
{
    // A null stored stands for settings that have no "learn.seen" at all, which is not the same as
    // an empty value.
    struct Case { const char* stored; bool dot; };

    for (const auto& c : { Case { nullptr, true }, Case { "0.27.3", true }, Case { "0.28.0", false } })
    {
        test::MainComponentKit kit;

        // The value has to be in the settings before make(), because nothing after it opens Learn
        // or otherwise prompts the window to look at the dot again.
        if (c.stored != nullptr)
            kit.settings->setValue ("learn.seen", c.stored);

        // The window is a temporary that lives until this statement ends, long enough for the dot
        // to be read through it.
        EXPECT_EQ (kit.make()->views().topBar.isLearnDotShown(), c.dot) << (c.stored != nullptr ? c.stored : "(none)");
    }
}

TEST (MainComponentLearn, theCloseCrossClosesOnTheNextLoopTurnAndNeverTouchesAWindowGoneBefore)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    component->setSize (1440, 900);
    component->windowSettings().showLearn (true);
    auto* panel = component->windowSettings().getLearnPanel();
    ASSERT_NE (panel, nullptr);
    // Taken once in the panel's own coordinates and used again for the later panels, which holds
    // only while the window keeps its 1440 x 900 size.
    const auto cross = panel->getCloseArea().getCentre().toFloat();

    // The handler is called directly, with no loop turn in between, so the next check sees the
    // state right after the click. A close made inside mouseUp would take the panel away while its
    // own handler is still running.
    panel->mouseUp (test::mouseAt (*panel, cross, test::leftButton));
    EXPECT_EQ (component->windowSettings().getLearnPanel(), panel) << "not during the click";
    EXPECT_TRUE (test::pumpUntil ([&] { return component->windowSettings().getLearnPanel() == nullptr; }));

    // Closed by the button in between: the posted close finds nothing to do.
    component->windowSettings().showLearn (true);
    // The panel must be fetched again after each reopening; the earlier pointer belongs to a panel
    // that has been closed.
    panel = component->windowSettings().getLearnPanel();
    panel->mouseUp (test::mouseAt (*panel, cross, test::leftButton));
    component->windowSettings().showLearn (false);
    component->windowSettings().showLearn (true);
    ASSERT_NE (component->windowSettings().getLearnPanel(), nullptr);
    // The post is not tied to the panel whose cross was clicked. That panel is already closed and
    // another is open when the loop turns, and it is the new one that goes.
    test::pumpFor (50);
    EXPECT_EQ (component->windowSettings().getLearnPanel(), nullptr) << "the posted close closes what is open then";

    // The window goes before the loop turns: the posted close must not touch it.
    component->windowSettings().showLearn (true);
    panel = component->windowSettings().getLearnPanel();
    panel->mouseUp (test::mouseAt (*panel, cross, test::leftButton));
    component.reset();
    // Nothing is compared here: the loop has to turn so that the post runs with the window gone,
    // and a touch of the dead window would show up as a crash or a sanitizer report.
    test::pumpFor (50);
}

TEST (MainComponentLearn, theLessonsAreTheTenOfThisVersionWithOnlyTheFirstNew)
{
    const auto lessons = WindowSettings::buildLessons();
    // An assertion that stops the test, since the loop and the checks on lessons 3, 4 and 9 below
    // index by position.
    ASSERT_EQ (lessons.size(), 10u);

    struct Expected { const char* title; int steps; };
    const Expected expected[] = { { "One-click sidechain", 4 }, { "Multitrack recording", 5 }, { "Up to 128 channels", 3 },
                                  { "One look with Orvel Kestra Pro", 8 }, { "Set up for a service", 3 },
                                  { "Add plug-ins to a channel", 3 }, { "Scenes", 3 }, { "Mixes for monitors and the stream", 3 },
                                  { "If a plug-in crashes", 3 }, { "Volunteers and the phone remote", 2 } };

    for (size_t i = 0; i < lessons.size(); ++i)
    {
        EXPECT_EQ (lessons[i].title, expected[i].title);
        EXPECT_EQ (lessons[i].steps.size(), expected[i].steps) << lessons[i].title;
        EXPECT_EQ (lessons[i].isNew, i == 0) << lessons[i].title;
        EXPECT_TRUE (lessons[i].summary.endsWithChar ('.')) << lessons[i].title;

        for (const auto& step : lessons[i].steps)
            EXPECT_TRUE (step.isNotEmpty() && ! step.containsChar ('\xe2')) << lessons[i].title;
    }

    EXPECT_EQ (lessons[3].steps[1], "Skins: Menu > Settings > Skin. Dark, Bright, Grey, Slate or Black. It changes at once and is kept.");

    // The quick-setup lesson names the button the wizard really ends with.
    AudioEngine engine;
    engine.prepare (48000.0, 256, 8, 8);
    QuickSetupWizard wizard (engine);

    // Next to the last of the three steps, whose button builds the mix.
    for (int guard = 0; guard < 5 && wizard.getStep() < 2; ++guard)
    {
        wizard.getNextButton().triggerClick();
        // triggerClick() only posts the click, so the loop must run before getStep() can move on.
        // The guard of five rounds ends the wait if the wizard stays on a step.
        test::pumpFor (20);
    }

    ASSERT_EQ (wizard.getStep(), 2) << "the third of three steps";
    // Read from the live button, so renaming it in the wizard without changing the lesson's text
    // fails the next check.
    const auto last = wizard.getNextButton().getButtonText();
    EXPECT_TRUE (lessons[4].steps[2].startsWith ("Pick your mixes, then " + last + ".")) << lessons[4].steps[2];
    EXPECT_EQ (lessons[9].steps[1], "Menu > Phone & tablet remote: scan the code with a phone on the same Wi-Fi.");
}

//==============================================================================
/** The kit with the application's look and feel installed as the default,
    put back to none and the Dark skin afterwards. */
class MainComponentSkins : public testing::Test
{
protected:
    // Runs after the members are built, so lookAndFeel exists when it is installed, and before a
    // test makes its window, so the window is created under it.
    MainComponentSkins() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }

    // The order matters: the window goes while its look and feel is still alive, and the default
    // is cleared before the member it points to is destroyed. The skin is reset last, since it
    // would otherwise carry over into the next test.
    ~MainComponentSkins() override
    {
        component.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        orvelui::initUiKit();
    }

    // Declared first so that it is destroyed last, after the kit and the window.
    TarvikLookAndFeel lookAndFeel;
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> component;
};

TEST_F (MainComponentSkins, eachSkinShowsTheWindowBackgroundAndAStripCardAsItsMappingGivesThem)
{
    test::ScopedUsageCounts usage;
    component = kit.make();
    component->setSize (1440, 900);
    ASSERT_FALSE (component->views().stripArea.getChannelStrips().isEmpty());

    const juce::Point<int> background (10, 300);
    const auto* strip = component->views().stripArea.getChannelStrips()[0];
    // The point lies halfway across the first strip and 40 pixels above its bottom edge, converted
    // to window coordinates because the picture is taken of the whole window.
    const auto stripPoint = component->getLocalPoint (strip, juce::Point<int> (strip->getWidth() / 2, strip->getHeight() - 40));
    // Must be read before the first change: remapColour() is given Dark colours, so this pixel is
    // the source for the expected strip colour in every skin.
    const auto darkStrip = test::renderComponent (*component).getPixelAt (stripPoint.x, stripPoint.y);

    int changes = 0;

    // Dark comes last because the window starts in it; placed there, it tests the way back from
    // another skin.
    for (const auto skin : { 1, 2, 3, 4, 0 })
    {
        component->windowSettings().changeSkin (skin);
        ++changes;
        const auto image = test::renderComponent (*component);

        EXPECT_EQ (orvelui::currentSkin(), skin);
        EXPECT_EQ (kit.settings->getIntValue ("skin", -1), skin);
        EXPECT_EQ (usage.count ("skin_change"), changes);
        // The expected colour is mapped from Dark each time, not from the skin shown before, so an
        // error carried along from one change to the next would show here.
        EXPECT_TRUE (test::pixelIs (image, background.x, background.y, juce::Colour (orvelui::remapColour (skin, 0xff111110)), 1))
            << orvelui::skinName (skin) << ": the window background";
        EXPECT_TRUE (test::pixelIs (image, stripPoint.x, stripPoint.y, juce::Colour (orvelui::remapColour (skin, darkStrip.getARGB())), 4))
            << orvelui::skinName (skin) << ": the strip card";
    }

    // The same skin twice: counted twice, stored, nothing recoloured.
    component->windowSettings().changeSkin (2);
    const auto first = test::renderComponent (*component);
    component->windowSettings().changeSkin (2);
    // The loop left the count at 5 and the two calls with skin 2 bring it to 7, though the second
    // one changes no colour.
    EXPECT_EQ (usage.count ("skin_change"), changes + 2);
    EXPECT_EQ (kit.settings->getIntValue ("skin", -1), 2);
    EXPECT_TRUE (test::pixelIs (test::renderComponent (*component), background.x, background.y, first.getPixelAt (background.x, background.y), 0));

    // Out of range: the kit's clamp decides what is stored.
    component->windowSettings().changeSkin (9);
    // Skins run from 0 to 4, so 9 is stored as 4 and, below, -3 as 0.
    EXPECT_EQ (kit.settings->getIntValue ("skin", -1), 4);
    component->windowSettings().changeSkin (-3);
    EXPECT_EQ (kit.settings->getIntValue ("skin", -1), 0);
}

TEST_F (MainComponentSkins, withAnotherDefaultLookAndFeelTheSkinStaysYetIsStoredAndCounted)
{
    test::ScopedUsageCounts usage;
    component = kit.make();
    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&other);

    component->windowSettings().changeSkin (3);
    EXPECT_EQ (orvelui::currentSkin(), 0);
    // What is stored is the skin in force, not the one asked for: 3 was requested, 0 is still
    // shown, and 0 is kept.
    EXPECT_EQ (kit.settings->getValue ("skin"), "0");
    EXPECT_EQ (usage.count ("skin_change"), 1);

    // The fixture's look and feel must be back before other leaves scope, because the window
    // outlives this function and is destroyed in the fixture's destructor.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

//==============================================================================
/** The one "Audio settings" dialog on the desktop, or null. */
juce::DialogWindow* findAudioSettings()
{
    juce::DialogWindow* found = nullptr;

    // Windows of other kinds fail the cast and are passed over. If several dialogs had this name,
    // the last one in desktop order would be returned.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (dialog->getName() == "Audio settings")
                found = dialog;

    return found;
}

/** What a user would see change in the window: every child's place and visibility. */
juce::String describeChildren (juce::Component& component)
{
    juce::String text;

    // Children are listed in their stacking order, so a changed order alters the text as well as a
    // move or a hide. Only direct children are covered.
    for (auto* child : component.getChildren())
        text << child->getName() << child->getBounds().toString() << (child->isVisible() ? "v" : "h") << ";";

    return text;
}

TEST (MainComponentAudioSettings, theDialogIsFixedInSizeClosesWithEscapeAndLeavesTheWindowAsItWas)
{
    ORVEL_REQUIRE_DISPLAY();
    test::MainComponentKit kit;
    test::ScopedUsageCounts usage;
    auto component = kit.make();
    component->setSize (1200, 800);
    // The window needs a real place on the screen for the centring check further down.
    component->addToDesktop (0);
    component->setVisible (true);
    const auto before = describeChildren (*component);
    const auto settingsBefore = kit.settings->getAllProperties().getDescription();

    // The master panel's Audio button opens it.
    ASSERT_NE (component->views().masterPanel.onAudioSettings, nullptr);
    component->views().masterPanel.onAudioSettings();
    // A SafePointer turns null when the dialog is deleted, which is how the waits below can tell
    // that it is gone; a raw pointer would dangle.
    juce::Component::SafePointer<juce::DialogWindow> dialog (findAudioSettings());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (usage.count ("page_audio_settings"), 1);

    auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    // 560 wide as made (give or take the window frame); the selector fits its
    // own height to the controls the device has.
    EXPECT_NEAR (selector->getWidth(), 560, 4);
    EXPECT_LE (selector->getHeight(), 520);
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getBackgroundColour(), Theme::panel);
    // One pixel is allowed because centres are whole numbers and an odd width has to round.
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreX() - component->getScreenBounds().getCentreX()), 1)
        << "centred on the window";

    // A key given to the peer goes to the component that has the keyboard focus, so the dialog
    // must hold it before Escape is sent.
    ASSERT_TRUE (test::grabFocusUntilHeld (*dialog, true));
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::pumpUntil ([&] { return dialog == nullptr; })) << "Escape closes and deletes it";

    EXPECT_EQ (describeChildren (*component), before);
    EXPECT_EQ (kit.settings->getAllProperties().getDescription(), settingsBefore);
    EXPECT_EQ (component->windowSettings().getLearnPanel(), nullptr);

    // "Open audio settings" under an empty strip panel opens it too.
    test::MainComponentKit emptyKit (0, 2);
    auto empty = emptyKit.make();
    ASSERT_TRUE (empty->views().stripArea.getOpenAudioSettingsButton().isVisible());
    empty->views().stripArea.getOpenAudioSettingsButton().onClick();
    dialog = findAudioSettings();
    ASSERT_NE (dialog, nullptr);
    // The count goes on from 1 although this is a second kit and window, since usage covers both.
    EXPECT_EQ (usage.count ("page_audio_settings"), 2);
    dialog->exitModalState (0);
    // Waiting for the deletion keeps the dialog from outliving this test, where a later search of
    // the desktop could find it.
    EXPECT_TRUE (test::pumpUntil ([&] { return dialog == nullptr; }));
}

} // namespace
} // namespace tarvik
