/*
 * Builds the main window's component and checks what it shows, reads, stores and lets go of. All
 * but one of the tests create a kit, which holds the engine, the settings and a folder, and then
 * let kit.make() construct the component from it. Settings are read during construction, so a test
 * stores its values before make() and reads the outcome afterwards through the component's views
 * and controllers. The kit outlives the component, which lets the deletion tests look at the
 * engine once the window has gone.
 */
#include "mainwindow/kit/MainComponentKit.h"
#include "engine/session/SessionFile.h"
#include "routing/DeviceRouting.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainComponent, startsWithTheAlwaysShownViewsVisibleAndTheRestHidden)
{
    test::MainComponentKit kit;
    auto component = kit.make();

    EXPECT_EQ (component->getWidth(), MainComponent::defaultWidth);
    EXPECT_EQ (component->getHeight(), MainComponent::defaultHeight);
    EXPECT_TRUE (component->getWantsKeyboardFocus());

    for (auto* shown : std::initializer_list<juce::Component*> { &component->views().topBar, &component->views().masterPanel,
                                                                &component->views().userKeysBar, &component->views().headerRow,
                                                                &component->views().stripArea.getStripViewport() })
        EXPECT_TRUE (shown->isVisible()) << shown->getName();

    for (auto* hidden : std::initializer_list<juce::Component*> { &component->views().homeScreen, &component->views().volunteerView,
                                                                 &component->views().banner,
                                                                 &component->views().stripArea.getOpenAudioSettingsButton() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

    // A property that was never set reads as void, which casts to false, so this also fails if the
    // button lost its mark altogether.
    EXPECT_TRUE ((bool) component->views().stripArea.getOpenAudioSettingsButton().getProperties()["primary"]);
    EXPECT_FALSE (component->volunteer().isVolunteerLocked());
    // -1 means that no bus is on the faders, which leaves the main mix there.
    EXPECT_EQ (component->mixer().getMixTarget(), -1);
    EXPECT_EQ (component->remote().getRemoteState(), "{}");
    EXPECT_FALSE (component->remote().getRemoteServer().isRunning());
    EXPECT_FALSE (component->heartbeat().isShowLive());
}

TEST (MainComponent, theStripViewportScrollsSidewaysOnlyInSteps)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    auto& viewport = component->views().stripArea.getStripViewport();

    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
    EXPECT_EQ (viewport.getScrollBarThickness(), 10);
    EXPECT_EQ (viewport.getViewedComponent(), &component->views().stripArea.getStripContainer());
    EXPECT_EQ (viewport.getHorizontalScrollBar().getSingleStepSize(), StripArea::stripScrollStep);

    // Wider content than the viewport brings the horizontal bar, never a vertical one.
    component->views().stripArea.getStripContainer().setSize (viewport.getWidth() * 3, viewport.getHeight() * 3);
    // Makes the viewport work out its visible area and its bars at once for the content's new
    // size.
    viewport.resized();
    EXPECT_TRUE (viewport.isHorizontalScrollBarShown());
    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
}

TEST (MainComponent, theStripViewportLeavesTheShowKeysToTheWindow)
{
    StripArea::StripViewport viewport;
    juce::Component content;
    // false leaves the ownership with the test: the content lives on the stack, so the viewport
    // must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setSize (400, 300);
    // The content is ten times as wide as the viewport, 4000 against 400, so a key refused below
    // is not refused for want of room to scroll.
    content.setSize (4000, 300);

    // A false result means the key was not used up, so it travels on to the parent components.
    for (const auto key : { juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        EXPECT_FALSE (viewport.keyPressed (juce::KeyPress (key))) << key;

    // Other keys get the viewport's own handling.
    EXPECT_TRUE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
}

TEST (MainComponent, theLearnDotShowsUntilThisVersionsNewsWasSeen)
{
    // A null seen leaves the setting unset, which is a different case from an empty string that
    // was stored.
    struct Case { const char* seen; bool dot; };

    for (const auto& c : { Case { nullptr, true }, Case { "0.27.0", true }, Case { "", true }, Case { "0.28.0", false } })
    {
        // Each case needs a kit of its own, because the value is read when the component is made
        // and must not carry over from the case before.
        test::MainComponentKit kit;

        if (c.seen != nullptr)
            kit.settings->setValue ("learn.seen", c.seen);

        auto component = kit.make();
        EXPECT_EQ (component->views().topBar.isLearnDotShown(), c.dot) << (c.seen != nullptr ? c.seen : "(none)");
    }
}

TEST (MainComponent, readsItsListsAndStoresFromTheSettingsDroppingBlankAndDamagedParts)
{
    test::MainComponentKit kit;
    // The list holds one entry on each line. The empty line, the line of two spaces and the
    // carriage return at the end all disappear, which leaves two names.
    kit.settings->setValue ("recentPlugins", "Orvel Gate\n\n  \nThird Comp\r\n");
    kit.settings->setValue ("manualDesks", "\nALSA|Desk USB\n\n");
    // This XML breaks off inside an attribute and cannot be parsed. The component must then hold
    // an empty tree that is still valid.
    kit.settings->setValue ("deviceRouting", "<DeviceRouting><Device key=");
    kit.settings->setValue ("sessionFile", "/shows/Sunday.orvelrack");
    auto component = kit.make();

    EXPECT_EQ (component->slots().getRecentPluginIds(), juce::StringArray ({ "Orvel Gate", "Third Comp" }));
    EXPECT_EQ (component->devices().getManualDesks(), juce::StringArray ({ "ALSA|Desk USB" }));
    EXPECT_TRUE (component->devices().getDeviceRouting().isValid());
    EXPECT_EQ (component->devices().getDeviceRouting().getNumChildren(), 0);
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), juce::File ("/shows/Sunday.orvelrack"));
}

TEST (MainComponent, keepsOnlyAFourDigitPinAndStoresAnyNewOne)
{
    struct Case { const char* stored; bool kept; };

    // "0042" has to keep its leading zeros, so a PIN is text and not a number. The Arabic digits
    // are four characters long and count as digits in Unicode, yet only 0 to 9 are accepted; "
    // 123" has the right length but starts with a space.
    for (const auto& c : { Case { "0042", true }, Case { "9999", true }, Case { "12345", false }, Case { "12a4", false },
                           Case { "abcd", false }, Case { "", false }, Case { "١٢٣٤", false }, Case { " 123", false } })
    {
        test::MainComponentKit kit;
        // The Arabic digits take several bytes each, so the text has to be read as UTF-8.
        kit.settings->setValue ("remote.pin", juce::String::fromUTF8 (c.stored));
        auto component = kit.make();

        const auto pin = component->remote().getRemoteServer().getPin();
        // This holds for a kept PIN and for a new one: what the server uses is also what the
        // settings hold, so the next start finds the same PIN.
        EXPECT_EQ (kit.settings->getValue ("remote.pin"), pin) << c.stored;
        EXPECT_EQ (pin.length(), 4) << c.stored;
        EXPECT_TRUE (pin.containsOnly ("0123456789")) << c.stored;

        // For a refused value only the form of the new PIN can be checked, since the table cannot
        // know its digits.
        if (c.kept)
        {
            EXPECT_EQ (pin, c.stored);
        }
    }
}

TEST (MainComponent, deletedAtOnceLeavesNoCallbackThatReachesIt)
{
    test::MainComponentKit kit;
    auto component = kit.make();

    // The null checks after the deletion mean something only if the callbacks were set before it.
    EXPECT_TRUE (kit.engine.userKeys.onAction != nullptr);
    EXPECT_TRUE (kit.engine.userKeys.isActionOn != nullptr);
    EXPECT_TRUE (kit.engine.userKeys.onChange != nullptr);
    EXPECT_TRUE (kit.engine.sceneManager->onChange != nullptr);

    // A change of the keys posts a refresh; the component goes before it runs.
    kit.engine.userKeys.onChange();
    // No messages are run between the change and this line, so the posted refresh is still waiting
    // when the component goes.
    component.reset();

    // The engine lives on in the kit, so a callback left here would point into the deleted
    // component.
    EXPECT_TRUE (kit.engine.userKeys.onAction == nullptr);
    EXPECT_TRUE (kit.engine.userKeys.isActionOn == nullptr);
    EXPECT_TRUE (kit.engine.userKeys.onChange == nullptr);
    EXPECT_TRUE (kit.engine.sceneManager->onChange == nullptr);

    // The posted refresh, the desk check and the delayed recording repair
    // find nothing (the sanitizer build sees any use after the delete).
    test::pumpFor (MainComponent::recoveryDelayMs + 300);
    // Both senders call the listeners they still have, so a component that had not removed itself
    // would be reached here.
    kit.engine.sendSynchronousChangeMessage();
    kit.engine.deviceManager.sendSynchronousChangeMessage();
}

TEST (MainComponent, deletedDuringATakeStopsItAndEndsTheRecordersJobs)
{
    test::MainComponentKit kit;
    kit.engine.running = true; // the demo set-up plays no device; the take only needs the flag
    juce::String error;
    ASSERT_TRUE (
        kit.engine.recording().startRecording (kit.folder.file ("take").getFullPathName(), false, "Take", error))
        << error;

    // The take is already running when the component is made, so the component did not start it
    // but still has to end it.
    auto component = kit.make();
    ASSERT_TRUE (kit.engine.recorder.isRecording());
    component.reset();

    // Nothing is pumped or waited for after the deletion, so the take and the recorder's jobs must
    // both have ended by the time the destructor returns.
    EXPECT_FALSE (kit.engine.recorder.isRecording());
    EXPECT_FALSE (kit.engine.recorder.isBusy());
    kit.engine.running = false;
}

TEST (MainComponent, savesTheSessionTreeToTheAutosaveFile)
{
    test::MainComponentKit kit;
    // The name marks this engine's session, so finding it in the second engine shows that it
    // travelled through the file.
    kit.engine.channels[0]->name = "Pulpit";
    auto component = kit.make();

    ASSERT_TRUE (component->sessions().autosaveSession());
    // The file may be read only once the pending autosaves are written.
    ASSERT_TRUE (component->sessions().waitForAutosaves());
    EXPECT_EQ (component->sessions().getAutosaveFile(), kit.folder.file ("appdata/Autosave.orvelrack"));

    AudioEngine other;
    other.prepare (48000.0, 256, 12, 2);
    const auto autosave = readSessionFile (component->sessions().getAutosaveFile());
    // An empty result means that the tree loaded without a complaint.
    EXPECT_TRUE (other.session().loadSessionTree (autosave, false).isEmpty());
    EXPECT_EQ (other.channels[0]->name, "Pulpit");
}

TEST (MainComponent, paintsTheWindowColourOfTheSkinWhereNoViewCovers)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    const auto image = test::renderComponent (*component);

    // A translucent colour would be blended with what lies beneath it, and the pixels could not be
    // compared with it exactly.
    ASSERT_TRUE (Theme::window.isOpaque());

    // Left of the strip column and below the top bar no view lies.
    EXPECT_EQ (image.getPixelAt (10, 400), Theme::window);
    EXPECT_EQ (image.getPixelAt (component->getWidth() - 10, 400), Theme::window);
}
} // namespace
} // namespace tarvik
