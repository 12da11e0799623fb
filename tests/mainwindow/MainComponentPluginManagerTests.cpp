// The plug-in manager on a real window: JUCE's list component over the
// engine's list in its dialog, scanning the test plug-ins through the
// engine's sandboxed scanner (the bad files fail, the host lives on), and
// the banner that tells of a scan without a sandbox.
#include "kit/MainComponentKit.h"
#include "kit/UsageCounts.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/PluginManagerWindow.h"
#include "plugins/SandboxProcess.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class MainComponentPluginManager : public testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_DISPLAY();
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
        main->addToDesktop (0);
        main->setVisible (true);
    }

    void TearDown() override
    {
        if (dialog != nullptr)
            delete dialog.getComponent();

        closeAlerts();
        main.reset();
        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    /** Closes the boxes JUCE's list component shows when a scan ends. */
    static void closeAlerts()
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                alert->exitModalState (0);

        test::pumpUntil ([] { return false; }, 100);
    }

    juce::PluginListComponent* open()
    {
        dialog = main->safeMode().showPluginManager();
        return dialog != nullptr ? dynamic_cast<juce::PluginListComponent*> (dialog->getContentComponent()) : nullptr;
    }

    /** Copies of the named bundles; their paths, to scan. */
    juce::StringArray bundles (std::initializer_list<const char*> names)
    {
        juce::StringArray paths;

        for (auto* name : names)
        {
            const auto copy = plugins.file (juce::String (name) + ".vst3");
            EXPECT_TRUE (test::testPluginBundle (name).copyDirectoryTo (copy)) << name;
            paths.add (copy.getFullPathName());
        }

        return paths;
    }

    void scan (juce::PluginListComponent& list, const juce::StringArray& files)
    {
        auto* vst3 = kit.engine.formatManager.getFormat (0);
        ASSERT_EQ (vst3->getName(), "VST3");
        list.scanFor (*vst3, files);
        // A stalled file takes the scanner's whole minute.
        ASSERT_TRUE (test::pumpUntil ([&] { return ! list.isScanning(); }, 150000));
    }

    test::ScopedTempFolder plugins, runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
};

TEST_F (MainComponentPluginManager, opensAResizableDialogOfTheListThatEscapeCloses)
{
    test::ScopedUsageCounts usage;
    auto* list = open();
    ASSERT_NE (list, nullptr);

    EXPECT_EQ (dialog->getName(), "Plugin manager");
    // Made at 780 by 560; a window system without frame extents (Xvfb has
    // no window manager) may give it a few pixels more, never less.
    EXPECT_GE (list->getWidth(), pluginmanager::width);
    EXPECT_GE (list->getHeight(), pluginmanager::height);
    const auto made = pluginmanager::makeList (kit.engine.formatManager, kit.engine.knownPlugins, {}, nullptr);
    EXPECT_EQ (made->getBounds(), juce::Rectangle<int> (pluginmanager::width, pluginmanager::height));
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (usage.count ("page_plugin_manager"), 1);

    static_cast<juce::Component&> (*dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::pumpUntil ([this] { return dialog == nullptr; }, 3000)) << "Escape closes and deletes it";
}

TEST_F (MainComponentPluginManager, aScanListsTheGoodPluginsAndFailsTheOnesThatCrashOrStallIt)
{
    auto* list = open();
    ASSERT_NE (list, nullptr);
    const auto files = bundles ({ "OrvelTestStereoGain", "OrvelTestLatency", "OrvelTestCrashOnScan", "OrvelTestStallOnScan" });

    scan (*list, files);
    closeAlerts();

    juce::StringArray listed, failed;

    for (const auto& type : kit.engine.knownPlugins.getTypes())
        listed.add (type.name);

    for (const auto& file : kit.engine.knownPlugins.getBlacklistedFiles())
        failed.add (juce::File (file).getFileName());

    listed.sort (false);
    failed.sort (false);
    EXPECT_EQ (listed, (juce::StringArray { "OrvelTestLatency", "OrvelTestStereoGain" }));
    EXPECT_EQ (failed, (juce::StringArray { "OrvelTestCrashOnScan.vst3", "OrvelTestStallOnScan.vst3" }));
    EXPECT_EQ (list->getTableListBox().getModel()->getNumRows(), 4) << "the failed files show as rows too";
    // JUCE's marker of the file being scanned, empty once the scan is over.
    const auto marker = kit.folder.file ("appdata").getChildFile (pluginmanager::scanMarkerName);
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.loadFileAsString().trim(), "");
    EXPECT_FALSE (main->views().banner.isVisible());
}

TEST_F (MainComponentPluginManager, aScanWithoutASandboxTellsTheScannersSentenceInAProblemBanner)
{
    sandbox::SandboxProcess::setDefaultExecutable (plugins.file ("missing program"));
    auto* list = open();
    ASSERT_NE (list, nullptr);

    scan (*list, bundles ({ "OrvelTestCrashOnScan", "OrvelTestStereoGain" }));
    ASSERT_TRUE (test::pumpUntil ([this] { return main->views().banner.isVisible(); }, 3000));
    closeAlerts();

    EXPECT_EQ (main->views().banner.getTone(), RouteBanner::problem);
    EXPECT_TRUE (main->views().banner.getDetail().startsWith ("The plugin sandbox couldn't be started."))
        << main->views().banner.getDetail();
    EXPECT_TRUE (main->views().banner.getDetail().endsWith (" was not scanned."));
    EXPECT_EQ (kit.engine.knownPlugins.getNumTypes(), 0) << "nothing is scanned in the host instead";
}
} // namespace
} // namespace tarvik
