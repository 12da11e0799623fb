// The main component's plug-in windows and side-chain picker, with the real
// OrvelTestSidechain in the process: the window opens with its bar and goes
// through its close action, every engine path that destroys a slot closes
// its window first, and a slot row's SC badge opens the picker.
#include "kit/MainComponentKit.h"
#include "plugins/ChainPresets.h"
#include "plugins/SidechainPicker.h"
#include "support/TestPlugins.h"
#include "views/InsertSlotView.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Puts a side-chain plug-in into the kit's engine, opens its editor through the main component and
// checks the windows against the engine's slots. The slot pointer ties the two together:
// insertKeyed() returns it and findPluginWindow() looks it up. What comes later is awaited with
// pumpUntil, while a check with no pump before it proves that something happens at once. TearDown
// drops the main component first and then closes a picker still on the desktop.
class MainComponentPlugins : public testing::Test
{
protected:
    // The engine is set up before make() builds the main component. Four channels give the tests
    // targets 0 to 3.
    void SetUp() override
    {
        ORVEL_REQUIRE_DISPLAY();
        kit.engine.sandboxThirdParty = false; // the editor runs in this process
        kit.engine.mixer().setChannelCount (4);
        main = kit.make();
    }

    void TearDown() override
    {
        main.reset();
        closeCallOuts();
    }

    // Adds the scanned test plug-in to the known list and inserts it at the end of the target's
    // chain (index -1), so the last slot is the new one. Gives nullptr when the scan finds
    // nothing; callers assert on that. A bus target needs its bus first.
    PluginSlot* insertKeyed (int target)
    {
        const auto type = test::scanTestPlugin ("OrvelTestSidechain");

        if (! type)
            return nullptr;

        kit.engine.knownPlugins.addType (*type);
        juce::String error;
        EXPECT_TRUE (kit.engine.chains().insertPlugin (target, *type, -1, error)) << error;
        auto* chain = kit.engine.mixer().getChain (target);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    // A call-out is a desktop component of its own with its content as first child, so the picker
    // is found by type, whoever opened it.
    static sidechain::Box* findPicker()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* callOut = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* box = dynamic_cast<sidechain::Box*> (callOut->getChildComponent (0)))
                    return box;

        return nullptr;
    }

    // dismiss() only posts a message, so the box is still there when it returns; the pump gives it
    // up to 3 seconds to go.
    static void closeCallOuts()
    {
        if (auto* box = findPicker())
            if (auto* callOut = dynamic_cast<juce::CallOutBox*> (box->getParentComponent()))
                callOut->dismiss();

        test::pumpUntil ([] { return findPicker() == nullptr; }, 3000);
    }

    /** Keeps a picture of the component in the build folder, to look at. */
    static void keepSnapshot (juce::Component& component, const juce::String& name)
    {
        const auto file = test::buildFolder().getChildFile ("program-shots/" + name + ".png");
        file.getParentDirectory().createDirectory();
        // FileOutputStream writes on at the end of an existing file, so an older picture has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), out));
    }

    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
};

TEST_F (MainComponentPlugins, theGenericEditorOpensUnderItsBarAndClosesThroughItsCloseAction)
{
    auto* slot = insertKeyed (0);
    ASSERT_NE (slot, nullptr);

    main->pluginWindows().openPluginEditor (0, 0);
    auto* window = main->pluginWindows().findPluginWindow (slot);
    ASSERT_NE (window, nullptr);
    // The middle dot is two bytes of UTF-8, and juce::String takes a plain char pointer as ASCII,
    // hence CharPointer_UTF8.
    EXPECT_EQ (window->getName(), juce::String (juce::CharPointer_UTF8 ("Input 1  \xc2\xb7  ")) + slot->description.name);
    ASSERT_NE (window->getBar(), nullptr) << "a plug-in with a side-chain input gets the bar";
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getEditor()), nullptr);

    main->pluginWindows().openPluginEditor (0, 0);
    EXPECT_EQ (main->pluginWindows().countPluginWindows(), 1) << "a second open brings the one window forward";
    EXPECT_EQ (main->pluginWindows().findPluginWindow (slot), window);

    // A key set elsewhere lights the bar; the bar opens the picker.
    auto& button = window->getBar()->getSideChainButton();
    kit.engine.chains().setKeySources (0, 0, { 2 });
    EXPECT_TRUE (test::pumpUntil ([&] { return button.getToggleState(); }, 3000));
    keepSnapshot (*window->getBar(), "plugin-window");

    button.triggerClick();
    ASSERT_TRUE (test::pumpUntil ([] { return findPicker() != nullptr; }, 3000));
    // Clicked at once: the call-out goes whenever another program on the
    // shared test display takes the focus.
    findPicker()->getClearButton().onClick();
    EXPECT_TRUE (test::pumpUntil ([&] { return ! button.getToggleState(); }, 3000)) << "off after Clear all";
    EXPECT_TRUE (slot->keys.empty());

    window->closeButtonPressed();
    // closeButtonPressed() runs inside the window, so deleting it there would pull the object from
    // under its own handler. It must still be found here and goes in a later message.
    EXPECT_EQ (main->pluginWindows().findPluginWindow (slot), window) << "deleted after its close handler returned";
    EXPECT_TRUE (test::pumpUntil ([&] { return main->pluginWindows().countPluginWindows() == 0; }, 3000));
    EXPECT_NE (kit.engine.mixer().getChain (0)->getSlot (0), nullptr) << "closing the window keeps the plug-in";
}

// Has an editor window and a call-out open together. The checks after closeAll() pump no messages,
// so both must be gone by the time it returns, while the slot stays.
TEST_F (MainComponentPlugins, closingEveryOpenWindowClosesTheEditorsAndThePickerWithTheRest)
{
    ASSERT_NE (insertKeyed (0), nullptr);
    main->pluginWindows().openPluginEditor (0, 0);
    ASSERT_EQ (main->pluginWindows().countPluginWindows(), 1);
    main->pluginWindows().showSidechainPicker (0, 0, { 100, 100, 20, 20 });
    ASSERT_TRUE (test::pumpUntil ([] { return findPicker() != nullptr; }, 3000));

    // What the tear-down does first of all, before the engine goes.
    main->getOpenWindows().closeAll();
    EXPECT_EQ (main->pluginWindows().countPluginWindows(), 0);
    EXPECT_EQ (findPicker(), nullptr);
    EXPECT_NE (kit.engine.mixer().getChain (0)->getSlot (0), nullptr) << "the plug-in stays";
}

TEST_F (MainComponentPlugins, everyEnginePathThatDestroysASlotClosesItsWindowWhileThePluginLives)
{
    // One way to destroy slot 0 of a target. Each round inserts its plug-in at that target; the
    // two session cases ignore it in destroy, as they act on the whole session.
    struct Case
    {
        const char* what;
        int target;
        std::function<void (AudioEngine&, int target)> destroy;
    };

    const auto presets = kit.folder.file ("presets");
    const std::vector<Case> cases {
        { "remove", 1, [] (AudioEngine& e, int t) { e.chains().removePlugin (t, 0); } },
        { "restart", 1, [] (AudioEngine& e, int t) { juce::String error; EXPECT_TRUE (e.chains().restartPlugin (t, 0, error)) << error; } },
        { "delete its channel", 2, [] (AudioEngine& e, int t)
          {
              juce::Array<int> doomed { t };
              juce::String error;
              EXPECT_TRUE (e.mixer().deleteChannels (doomed, error)) << error;
          } },
        { "a preset in its place", 1, [presets] (AudioEngine& e, int t)
          {
              // Saves the chain and loads it back over itself with replace set, so the old slot is
              // destroyed and one new one takes its place. A failed ASSERT leaves just this
              // lambda, and the round goes on to its checks.
              juce::String error;
              ASSERT_TRUE (chainpresets::savePreset (e, t, "Keyed", error, presets)) << error;
              const auto preset = chainpresets::readPreset (presets.getChildFile ("Keyed" + juce::String (chainpresets::fileExtension)));
              ASSERT_TRUE (preset.has_value());
              EXPECT_EQ (chainpresets::loadPreset (e, *preset, t, true).loaded, 1);
          } },
        { "a session reset", 0, [] (AudioEngine& e, int) { e.session().resetSession(); } },
        { "a session load", 0, [] (AudioEngine& e, int) { e.session().loadSessionTree (juce::ValueTree ("TarvikSession"), false); } },
        { "its channel reset", 3, [] (AudioEngine& e, int t) { e.mixer().resetChannel (t); } },
        { "its bus removed", engine::busTargetBase, [] (AudioEngine& e, int t) { e.mixer().removeBus (t - engine::busTargetBase); } },
    };

    // Wraps the main component's hook to see that the plug-in still lived.
    auto windowsHook = kit.engine.onSlotDestroying;
    ASSERT_NE (windowsHook, nullptr);
    int aliveAtClose = 0;
    // Counts before passing the slot on, since windowsHook is what closes the window. A slot with
    // no window, or whose processor has gone, isn't counted, so 1 means one call with the window
    // open and the plug-in alive.
    kit.engine.onSlotDestroying = [&] (PluginSlot& slot)
    {
        if (main->pluginWindows().findPluginWindow (&slot) != nullptr && slot.processor != nullptr)
            ++aliveAtClose;

        windowsHook (slot);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // addBus() must give index 0 here, as the target busTargetBase + 0 means that bus.
        if (c.target == engine::busTargetBase)
        {
            ASSERT_EQ (kit.engine.mixer().addBus ("Stream", true, false), 0);
        }

        auto* slot = insertKeyed (c.target);
        ASSERT_NE (slot, nullptr);
        main->pluginWindows().openPluginEditor (c.target, 0);
        ASSERT_NE (main->pluginWindows().findPluginWindow (slot), nullptr);
        aliveAtClose = 0;

        c.destroy (kit.engine, c.target);

        EXPECT_EQ (main->pluginWindows().countPluginWindows(), 0) << "the window went with its slot";
        EXPECT_EQ (aliveAtClose, 1) << "and it went first";
        // Some cases change the channels: deleting channel 2 of four leaves three, yet a later
        // case inserts on channel 3. So the next round starts from a reset session with four
        // channels again.
        kit.engine.session().resetSession();
        kit.engine.mixer().setChannelCount (4);
    }
}

TEST_F (MainComponentPlugins, theScBadgeOfASlotRowOpensThePickerBesideItAndItFollowsAKeySetElsewhere)
{
    ASSERT_NE (insertKeyed (1), nullptr);
    InsertSlotView row (1, 0, &main->mixer());
    row.setBounds (300, 200, 96, 24);
    row.addToDesktop (0);
    row.setVisible (true);
    row.refresh (*kit.engine.mixer().getChain (1), 48000.0);
    ASSERT_TRUE (row.isSideChainShown());

    // The row is 96 wide, so the click lands at x = 84, the middle of the 24 pixels at its right
    // end that are taken as the badge below.
    test::clickAt (row, { (float) row.getWidth() - 12.0f, 12.0f });

    // Looked at before any message runs: the call-out goes whenever another
    // program on the shared test display takes the focus.
    auto* box = findPicker();
    ASSERT_NE (box, nullptr);
    const auto callOut = box->getParentComponent()->getScreenBounds();
    const auto badge = row.getScreenBounds().removeFromRight (24);
    EXPECT_TRUE (callOut.expanded (24).intersects (badge)) << "pointing at the badge";
    EXPECT_EQ (box->getList().getPicked().target, 1);

    kit.engine.chains().setKeySources (1, 0, { keycode::modeUnit + 1 });
    // Run by hand, so the list reads the new keys now and not at its next tick, when the call-out
    // could already have lost the focus and closed.
    box->getList().timerCallback();
    EXPECT_EQ (box->getList().getKeys(), std::vector<int> { keycode::modeUnit + 1 });

    keepSnapshot (*box->getParentComponent(), "sidechain-picker");
}

} // namespace
} // namespace tarvik
