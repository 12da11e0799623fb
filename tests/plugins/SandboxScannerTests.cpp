// Scanning through sandbox children of the real program: files that crash or
// stall the scan end up failed, the host lives on, no child stays behind.
#include "platform/ChildProcessWatch.h"
#include "plugins/KnownPluginListStore.h"
#include "plugins/SandboxScanner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using sandbox::SandboxScanner;

// Shorter than the real 60 s so that the stalled scan ends soon, yet well above
// what a good scan takes on a loaded machine (up to 3.5 s seen with dozens of
// programs starting at once): a good file must never run into it.
constexpr int shortScanTimeoutMs = 15000;

// Fixture for the scans. GoogleTest builds a new object for each test, so each one gets its own
// plug-in folder and its own runtime directory. SetUp names the built program as the one sandbox
// children run. The scanners are locals of the test bodies, so they are destroyed before TearDown
// looks for children left behind.
class SandboxScannerTest : public testing::Test
{
    // The calls that wait on a sandbox child are what these tests drive and
    // time, on the test's own thread; the program makes them on its slot and
    // load jobs (the window's tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theChildsCallsWaitByDesign;

protected:
    void SetUp() override { sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack")); }

    void TearDown() override
    {
        // The executable is a process-wide default, so it is cleared here or a later test would
        // inherit it. The wait allows 10 s because a child that was told to end may still need a
        // moment to be reaped.
        sandbox::SandboxProcess::setDefaultExecutable ({});
        EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
    }

    /** A folder holding copies of the named bundles. */
    juce::File folderWith (std::initializer_list<const char*> names)
    {
        // Each copy is named after its bundle plus ".vst3", and the folder scan test compares its
        // failed files with exactly these names. A copy that fails is reported with its name, but
        // the loop goes on.
        for (auto* name : names)
            EXPECT_TRUE (test::testPluginBundle (name).copyDirectoryTo (plugins.file (juce::String (name) + ".vst3"))) << name;

        return plugins.get();
    }

    juce::String bundle (const char* name) const { return test::testPluginBundle (name).getFullPathName(); }

    // runtime has to be declared before runtimeDir, whose initialiser reads its path. Destruction
    // runs the other way round, so the environment override ends while the folder still exists.
    test::ScopedTempFolder plugins, runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    juce::VST3PluginFormat format;
};

TEST_F (SandboxScannerTest, aFolderScanListsTheGoodPluginsAndFailsTheOnesThatCrashOrStallTheScan)
{
    // Of these six, OrvelTestCrashOnLoad and OrvelTestHang still scan well: they misbehave only
    // once an instance is made or used, so they belong among the listed ones. Only the last two
    // must fail.
    const auto folder = folderWith ({ "OrvelTestStereoGain", "OrvelTestLatency", "OrvelTestCrashOnLoad", "OrvelTestHang",
                                      "OrvelTestCrashOnScan", "OrvelTestStallOnScan" });
    juce::KnownPluginList list;
    // The list owns the scanner and asks it about each file instead of letting the format open the
    // file in this process. A false answer puts the file on the blacklist.
    list.setCustomScanner (std::make_unique<SandboxScanner> (shortScanTimeoutMs));

    // The search is recursive, and the empty File means no record of crashed files is kept, so the
    // blacklist checked below can only come from the scanner's answers.
    juce::PluginDirectoryScanner scanner (list, format, juce::FileSearchPath (folder.getFullPathName()), true, juce::File(), false);
    juce::String name;

    // scanNextFile returns false once no file is left. A crash or a stall only fails its own file,
    // so the loop still reaches the rest.
    while (scanner.scanNextFile (true, name)) {}

    juce::StringArray listed;

    for (const auto& type : list.getTypes())
        listed.add (type.name);

    // The order in which a folder is read isn't fixed, so both lists are sorted before they are
    // compared with the alphabetical expectations.
    listed.sort (false);
    EXPECT_EQ (listed, (juce::StringArray { "OrvelTestCrashOnLoad", "OrvelTestHang", "OrvelTestLatency", "OrvelTestStereoGain" }));

    // The list keeps the files whose scan failed as its blacklisted files.
    juce::StringArray failed;

    // Blacklist entries are full paths inside a temporary folder, so only the file names can be
    // compared.
    for (const auto& file : list.getBlacklistedFiles())
        failed.add (juce::File (file).getFileName());

    failed.sort (false);
    EXPECT_EQ (failed, (juce::StringArray { "OrvelTestCrashOnScan.vst3", "OrvelTestStallOnScan.vst3" }));
}

TEST_F (SandboxScannerTest, filesInARowShareOneChildAndACrashGivesTheNextFileANewOne)
{
    SandboxScanner scanner (shortScanTimeoutMs);
    juce::OwnedArray<juce::PluginDescription> found;

    ASSERT_TRUE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestStereoGain")));
    // The id is kept as the reference: an equal id later means the child was reused, a different
    // one that it was replaced.
    const auto firstChild = scanner.getChildProcessId();
    ASSERT_TRUE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestLatency")));
    EXPECT_EQ (scanner.getChildProcessId(), firstChild);
    // Results are appended to the same array: one type from each of two files makes 2. The
    // assertion also guards the access to found[0].
    ASSERT_EQ (found.size(), 2);
    EXPECT_EQ (found[0]->name, "OrvelTestStereoGain");
    EXPECT_EQ (found[0]->manufacturerName, "Orvel Test");

    // The crash costs the scanner its child, which shows as id 0, and adds nothing to the array.
    // The next good file therefore brings the size from 2 to 3, in a new child.
    EXPECT_FALSE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestCrashOnScan")));
    EXPECT_EQ (scanner.getChildProcessId(), 0);
    ASSERT_TRUE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestMonoOnly")));
    EXPECT_NE (scanner.getChildProcessId(), firstChild);
    EXPECT_EQ (found.size(), 3);

    // The child outlives a successful file so that the next one can use it; scanFinished is what
    // ends it.
    scanner.scanFinished();
    EXPECT_EQ (scanner.getChildProcessId(), 0);
}

TEST_F (SandboxScannerTest, aFileThatIsNoPluginAddsNothingAndSucceeds)
{
    SandboxScanner scanner (shortScanTimeoutMs);
    juce::OwnedArray<juce::PluginDescription> found;
    // A folder with the plug-in suffix but nothing inside: the name looks right, yet there is no
    // module to load.
    ASSERT_TRUE (plugins.file ("Empty.vst3").createDirectory());

    // True with no types is a different answer from false, which would put the file on a list's
    // blacklist.
    EXPECT_TRUE (scanner.findPluginTypesFor (format, found, plugins.file ("Empty.vst3").getFullPathName()));
    EXPECT_TRUE (found.isEmpty());
}

TEST_F (SandboxScannerTest, withoutASandboxNothingIsScannedInThisProcessAndTheUserIsTold)
{
    // This replaces the path from SetUp with one in the temporary folder that is never created, so
    // no child can start.
    sandbox::SandboxProcess::setDefaultExecutable (plugins.file ("missing program"));
    SandboxScanner scanner;
    juce::String told;
    scanner.onSandboxUnavailable = [&] (const juce::String& message) { told = message; };
    juce::OwnedArray<juce::PluginDescription> found;

    // Scanning this file here would crash the test program.
    EXPECT_FALSE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestCrashOnScan")));
    EXPECT_TRUE (found.isEmpty());
    EXPECT_TRUE (told.startsWith ("The plugin sandbox couldn't be started.")) << told;
}

TEST_F (SandboxScannerTest, withoutASandboxEachScanTellsOnceForItsFirstFile)
{
    sandbox::SandboxProcess::setDefaultExecutable (plugins.file ("missing program"));
    SandboxScanner scanner;
    juce::StringArray told;
    scanner.onSandboxUnavailable = [&] (const juce::String& message) { told.add (message); };
    juce::OwnedArray<juce::PluginDescription> found;

    EXPECT_FALSE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestCrashOnScan")));
    EXPECT_FALSE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestStallOnScan")));
    // Two files failed but only one message came, and it names the first file. Repeating it for
    // each file would flood the user in a large folder.
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].endsWith (bundle ("OrvelTestCrashOnScan") + " was not scanned.")) << told[0];

    // Ending the scan also resets the "already told" state, so the next failure is reported again,
    // this time with its own file.
    scanner.scanFinished();
    EXPECT_FALSE (scanner.findPluginTypesFor (format, found, bundle ("OrvelTestStallOnScan")));
    ASSERT_EQ (told.size(), 2) << "the next scan tells again";
    EXPECT_TRUE (told[1].endsWith (bundle ("OrvelTestStallOnScan") + " was not scanned.")) << told[1];
}

TEST (KnownPluginListStore, keepsTheListInTheSettingsAndRestoresIt)
{
    test::ScopedTempFolder folder;
    juce::PropertiesFile::Options options;
    options.applicationName = "Store test";
    options.filenameSuffix = ".settings";
    options.folderName = folder.get().getFullPathName();
    juce::PropertiesFile settings (folder.file ("test.settings"), options);

    juce::PluginDescription description;
    description.name = "Some Plugin";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/plugins/Some Plugin.vst3";
    description.uniqueId = 42;
    juce::KnownPluginList list;
    list.addType (description);
    list.addToBlacklist ("/plugins/Broken.vst3");
    KnownPluginListStore::store (list, settings);

    // A second PropertiesFile reads the file while the first is still alive, so it sees only what
    // store has already written to disk, not what a destructor would save later.
    juce::PropertiesFile reread (folder.file ("test.settings"), options);
    juce::KnownPluginList restored;
    ASSERT_TRUE (KnownPluginListStore::restore (restored, reread));
    ASSERT_EQ (restored.getNumTypes(), 1);
    EXPECT_EQ (restored.getTypes()[0].name, "Some Plugin");
    EXPECT_TRUE (restored.getBlacklistedFiles().contains ("/plugins/Broken.vst3"));

    // The list still holds the one type restored above, so the count of 1 shows that a failed
    // restore doesn't clear it first.
    reread.setValue (KnownPluginListStore::settingsKey, "<not xml");
    EXPECT_FALSE (KnownPluginListStore::restore (restored, reread));
    EXPECT_EQ (restored.getNumTypes(), 1) << "a broken entry leaves the list as it was";
}

TEST (KnownPluginListStore, storesEveryChangeAtOnce)
{
    test::ScopedTempFolder folder;
    juce::PropertiesFile::Options options;
    options.applicationName = "Store test";
    juce::PropertiesFile settings (folder.file ("test.settings"), options);
    juce::KnownPluginList list;
    KnownPluginListStore store (list, settings);

    list.addToBlacklist ("/plugins/Broken.vst3");
    // The list announces changes by an asynchronous message, so messages must be pumped for the
    // store to hear of it. The check reads the file itself, and so passes only once the change is
    // on disk.
    ASSERT_TRUE (test::pumpUntil ([&] { return folder.file ("test.settings").loadFileAsString().contains ("Broken.vst3"); }));
}

} // namespace
} // namespace tarvik
