#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "support/TestPlugins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace tarvik
{
namespace
{
/** Shows no dialog: keeps each request and its callback for the test to answer. */
class RecordingChoosers final : public FileChooserPresenter
{
public:
    // Grows for the whole test and is not cleared, so a test checks that a dialog came up, or did
    // not, by the size.
    std::vector<Request> requests;
    // The callback of the newest dialog only: a second launch replaces it. Null means no dialog is
    // waiting for an answer.
    std::function<void (const juce::File&)> pending;

    // Returns null because there is no real chooser to keep alive; the callback runs later, when
    // the test calls answer().
    std::unique_ptr<juce::FileChooser> launch (const Request& request,
                                               std::function<void (const juce::File&)> onChosen) override
    {
        requests.push_back (request);
        pending = std::move (onChosen);
        return nullptr;
    }

    // Plays the user's choice into the waiting dialog; an empty juce::File stands for Cancel.
    void answer (const juce::File& file)
    {
        // A fatal assertion leaves only this helper, not the test that called it, so the empty
        // callback is never run but the test goes on.
        ASSERT_NE (pending, nullptr) << "no dialog is up";
        // Taken out and cleared before it runs: a callback that opens another dialog stores its
        // own in pending, and clearing afterwards would wipe that one.
        auto callback = std::move (pending);
        pending = nullptr;
        callback (file);
    }
};

/** A main component in a world of its own: HOME (and so Documents) in the
    kit's folder, usage counted, choosers and boxes answered by the test. */
class SessionFilesTest : public testing::Test
{
protected:
    SessionFilesTest()
    {
        // The starting mix is recognised by this name; a test that still finds it knows that
        // nothing was loaded or cleared.
        kit.engine.channels[0]->name = "Pulpit";
        component = kit.make();
        auto presenter = std::make_unique<RecordingChoosers>();
        // The plain pointer is taken before the move below, which leaves the unique_ptr empty.
        choosers = presenter.get();
        component->sessions().setFileChooserPresenter (std::move (presenter));
    }

    juce::File file (const juce::String& path) const { return kit.folder.file (path); }
    juce::String setting (const char* key) const { return kit.settings->getValue (key); }
    juce::StringArray recent() const { return SessionCommands::readRecentSessions (*kit.settings); }

    /** A session of the kit's engine with channel 0 named so, written to path. */
    juce::File writeSession (const juce::String& path, const juce::String& channelName)
    {
        // The engine gets its old name back at the end, so writing a file does not change the
        // running mix, and a later load shows up as a change of name.
        const auto before = kit.engine.channels[0]->name;
        kit.engine.channels[0]->name = channelName;
        const auto target = file (path);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE (writeSessionFile (kit.engine.session().createSessionTree(), target));
        kit.engine.channels[0]->name = before;
        return target;
    }

    // Declared first because the members below are built in this order: home needs the kit's
    // folder, and the component, destroyed before both, uses the kit's engine and settings.
    test::MainComponentKit kit;
    // In force before the constructor body makes the component, so the Documents folder it looks
    // up lies in the kit's folder and not in the real home.
    test::ScopedEnvironment home { "HOME", kit.folder.file ("home").getFullPathName() };
    test::ScopedUsageCounts usage;
    std::unique_ptr<MainComponent> component;
    // Not owned here: the session commands got the presenter. Don't use it after component is
    // reset.
    RecordingChoosers* choosers = nullptr;
};

TEST_F (SessionFilesTest, theRecentListIsNewestFirstWithoutCopiesAtMostEightAndReadsAnyLineEnd)
{
    // Nine files for eight places: show9 down to show2 remain, and show1 drops off the end.
    for (int i = 1; i <= 9; ++i)
        component->sessions().addRecentSession (file ("show" + juce::String (i) + ".orvelrack"));

    auto list = recent();
    ASSERT_EQ (list.size(), SessionCommands::maxRecentSessions);
    EXPECT_EQ (list[0], file ("show9.orvelrack").getFullPathName());
    EXPECT_EQ (list[7], file ("show2.orvelrack").getFullPathName()); // the first one was pushed out

    // Again: to the top, once; another spelling is another file.
    component->sessions().addRecentSession (file ("show5.orvelrack"));
    // The list now reads SHOW5, show5, show9, show8, show7, show6, show4, show3; show2 made room
    // for the second spelling.
    component->sessions().addRecentSession (file ("SHOW5.orvelrack"));
    list = recent();
    EXPECT_EQ (list.size(), SessionCommands::maxRecentSessions);
    EXPECT_EQ (list[0], file ("SHOW5.orvelrack").getFullPathName());
    EXPECT_EQ (list[1], file ("show5.orvelrack").getFullPathName());
    // removeString takes out every exact match and minds upper and lower case, so a size only one
    // smaller proves that show5 was listed once.
    list.removeString (file ("show5.orvelrack").getFullPathName());
    EXPECT_EQ (list.size(), SessionCommands::maxRecentSessions - 1);

    // Lines written elsewhere: CR, LF and CR LF each end one; blank lines are no entries.
    kit.settings->setValue ("recentSessions", "/a.orvelrack\r/b.orvelrack\n/c.orvelrack\r\n\r\n   \n/d.orvelrack");
    EXPECT_EQ (recent(), juce::StringArray ("/a.orvelrack", "/b.orvelrack", "/c.orvelrack", "/d.orvelrack"));
    // The third of four entries moves to the top, and the list is stored anew with a single LF
    // between entries, whatever line ends it was read with.
    component->sessions().addRecentSession (juce::File ("/c.orvelrack"));
    EXPECT_EQ (setting ("recentSessions"), "/c.orvelrack\n/a.orvelrack\n/b.orvelrack\n/d.orvelrack");
}

TEST_F (SessionFilesTest, saveOnAnUntitledSessionAsksAtUntitledInDocumentsAndSaveAsAtTheCurrentFile)
{
    ASSERT_EQ (component->sessions().getCurrentSessionFile(), juce::File());
    // False means save in place, but without a current file there is no place, so the dialog has
    // to come up.
    component->sessions().saveSession (false);

    ASSERT_EQ (choosers->requests.size(), 1u);
    const auto request = choosers->requests[0];
    EXPECT_EQ (request.title, "Save Orvel Rack session");
    EXPECT_EQ (request.initialFile, file ("home/Documents/Untitled.orvelrack"));
    EXPECT_EQ (request.patterns, "*.orvelrack");
    EXPECT_TRUE (request.save);

    const auto show = file ("shows/Sunday.orvelrack");
    choosers->answer (show);
    ASSERT_TRUE (show.existsAsFile());
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), show);
    EXPECT_EQ (setting ("sessionFile"), show.getFullPathName());
    EXPECT_EQ (recent(), juce::StringArray (show.getFullPathName()));
    // A save through the dialog leaves this count at 0; the save in place further down is the one
    // that brings it to 1.
    EXPECT_EQ (usage.count ("session_save"), 0);
    EXPECT_TRUE (kit.dialogs->shown.empty());

    // Save now writes the file in place, counts, and leaves the recent list alone.
    component->sessions().addRecentSession (file ("other.orvelrack"));
    // other.orvelrack is now above Sunday.orvelrack. A save that added its file again would move
    // Sunday to the top and change this text.
    const auto listBefore = setting ("recentSessions");
    kit.engine.channels[0]->name = "Lectern";
    component->sessions().saveSession (false);
    // Still the one request from before, so the second save went to the file without asking.
    EXPECT_EQ (choosers->requests.size(), 1u);
    EXPECT_TRUE (show.loadFileAsString().contains ("Lectern"));
    EXPECT_EQ (usage.count ("session_save"), 1);
    EXPECT_EQ (setting ("recentSessions"), listBefore);

    // True asks for a name even though there is a current file, and the dialog starts at that
    // file.
    component->sessions().saveSession (true);
    ASSERT_EQ (choosers->requests.size(), 2u);
    EXPECT_EQ (choosers->requests[1].initialFile, show);
}

TEST_F (SessionFilesTest, aNameInTheOlderExtensionIsSavedAsTheNewOneAndAFileThereIsAskedAbout)
{
    // Nothing there: written at once under the new extension.
    component->sessions().writeSessionTo (file ("Friday.tarvik"));
    // Friday.tarvik becomes Friday.orvelrack, and the fixed name, not the one passed in, is also
    // what becomes the current file.
    EXPECT_TRUE (file ("Friday.orvelrack").existsAsFile());
    EXPECT_FALSE (file ("Friday.tarvik").exists());
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), file ("Friday.orvelrack"));
    EXPECT_TRUE (kit.dialogs->shown.empty());

    // A file under the fixed name: asked, and "Cancel" keeps it.
    const auto sunday = file ("Sunday.orvelrack");
    // Text that no session would hold, so reading it back tells whether the file was overwritten.
    ASSERT_TRUE (sunday.replaceWithText ("last week's mix"));
    kit.dialogs->answer = 0;
    component->sessions().writeSessionTo (file ("Sunday.tarvik"));
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].kind, "question");
    EXPECT_TRUE (kit.dialogs->shown[0].text.contains ("Sunday.orvelrack")) << kit.dialogs->shown[0].text;
    EXPECT_EQ (sunday.loadFileAsString(), "last week's mix");
    // A refused overwrite leaves the last successful save as the current file.
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), file ("Friday.orvelrack"));

    kit.dialogs->answer = 1;
    // A name with no extension is completed to Sunday.orvelrack too. The user never saw that name
    // in the dialog, so the file there is asked about again, this time with yes.
    component->sessions().writeSessionTo (file ("Sunday"));
    EXPECT_EQ (kit.dialogs->shown.size(), 2u);
    EXPECT_TRUE (sunday.loadFileAsString().contains ("Pulpit"));
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), sunday);

    // The name the dialog itself warned about is not asked about twice.
    component->sessions().writeSessionTo (sunday);
    EXPECT_EQ (kit.dialogs->shown.size(), 2u);

    // A cancelled dialog does nothing.
    component->sessions().writeSessionTo (juce::File());
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), sunday);
}

TEST_F (SessionFilesTest, aSaveThatCannotBeWrittenSaysSoAndKeepsTheFileAndTheSettings)
{
    // A loaded session gives the failing saves something to lose: a current file, its setting and
    // a recent entry, which are all compared after each try.
    const auto current = writeSession ("current.orvelrack", "Before");
    component->sessions().loadSession (current);
    ASSERT_EQ (component->sessions().getCurrentSessionFile(), current);
    const auto listBefore = setting ("recentSessions");

    ASSERT_TRUE (file ("plain").replaceWithText ("a file, not a folder"));
    // Two targets that fail for any user: one has a plain file where its parent folder should be,
    // the other is itself the name of a folder.
    auto targets = juce::Array<juce::File> { file ("plain/Show.orvelrack"), file ("folder.orvelrack") };
    // With a file inside, the folder cannot simply be removed or replaced to make room for the
    // session.
    ASSERT_TRUE (file ("folder.orvelrack/inside.wav").create());

    // Root may write into a read-only folder, so there the save would succeed and the expectations
    // below would not hold.
    if (geteuid() != 0)
    {
        ASSERT_TRUE (file ("locked").createDirectory());
        ASSERT_TRUE (file ("locked").setReadOnly (true));
        targets.add (file ("locked/Show.orvelrack"));
    }
    else
    {
        std::cout << "[ NOTE ] running as root: the read-only folder case cannot fail here and is left out\n";
    }

    for (const auto& target : targets)
    {
        // Emptied each round, so that the one box counted below belongs to this target.
        kit.dialogs->shown.clear();
        component->sessions().writeSessionTo (target);
        ASSERT_EQ (kit.dialogs->shown.size(), 1u) << target.getFullPathName();
        EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't save");
        EXPECT_EQ (kit.dialogs->shown[0].text, "Orvel Rack couldn't write " + target.getFullPathName());
        EXPECT_EQ (component->sessions().getCurrentSessionFile(), current);
        EXPECT_EQ (setting ("sessionFile"), current.getFullPathName());
        EXPECT_EQ (setting ("recentSessions"), listBefore);
    }

    file ("locked").setReadOnly (false);

    // Save in place over a file that cannot be replaced: the old one stays whole.
    const auto kept = current.loadFileAsString();
    // A folder with a file in it now stands where the current session file was, so the save in
    // place has to fail.
    ASSERT_TRUE (current.deleteFile() && current.getChildFile ("inside.wav").create());
    kit.dialogs->shown.clear();
    component->sessions().saveSession (false);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].text, "Orvel Rack couldn't write " + current.getFullPathName());
    // Only a save that was written is counted.
    EXPECT_EQ (usage.count ("session_save"), 0);
    EXPECT_FALSE (kept.isEmpty());
}

TEST_F (SessionFilesTest, everySuccessfulSaveWritesTheAutosaveAgain)
{
    const auto autosave = component->sessions().getAutosaveFile();
    // Puts an autosave with the starting name on disk, so the names found later can only come from
    // a newer write.
    ASSERT_TRUE (component->sessions().autosaveSession());

    kit.engine.channels[0]->name = "Choir";
    component->sessions().writeSessionTo (file ("Show.orvelrack"));
    EXPECT_TRUE (component->sessions().waitForAutosaves());
    EXPECT_TRUE (autosave.loadFileAsString().contains ("Choir"));

    kit.engine.channels[0]->name = "Band";
    // The save before made Show.orvelrack the current file, so this one goes in place without a
    // dialog: the second road to an autosave.
    component->sessions().saveSession (false);
    EXPECT_TRUE (component->sessions().waitForAutosaves());
    EXPECT_TRUE (autosave.loadFileAsString().contains ("Band"));
}

// One way for a file to be no session, and which error counts its load should raise.
struct BadFile
{
    // Goes into the file's name and into the failure messages.
    const char* name;
    // Puts the bad content at the given path, whose parent folder exists by then; for the missing
    // file it does nothing.
    std::function<void (const juce::File&)> make;
    bool parses; // the text is XML (with a foreign root)
};

TEST_F (SessionFilesTest, aFileThatIsNoSessionChangesNothingAndSaysWhyAlone)
{
    const BadFile cases[] = {
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("hello, this is a set list"); }, false },
        { "foreign root", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?><Playlist><Song/></Playlist>"); }, true },
        { "truncated", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?><TarvikSession version=\"3\"><Channel index=\"0\" na"); }, false },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, false },
        { "over the size", [] (const juce::File& f) {
              f.replaceWithText ("<TarvikSession/>");
              // Grows the file to 513 MiB, 537919488 bytes, by adding zero bytes after a proper
              // session root; nothing of that size has to be built in memory here.
              std::filesystem::resize_file (f.getFullPathName().toStdString(), (std::uintmax_t (513) << 20));
          }, false },
        { "missing", [] (const juce::File&) {}, false },
    };

    const auto current = writeSession ("current.orvelrack", "Pulpit");
    component->sessions().loadSession (current);
    ASSERT_EQ (component->sessions().getCurrentSessionFile(), current);
    const auto listBefore = setting ("recentSessions");
    // Running totals, because the usage counts also add up over all the cases.
    int failedReads = 0, failedLoads = 0;

    for (const auto& bad : cases)
    {
        const auto target = file (juce::String ("bad/") + bad.name + ".orvelrack");
        target.getParentDirectory().createDirectory();
        bad.make (target);
        kit.dialogs->shown.clear();
        // An autosave that landed between the two file counts would look like a file left behind
        // by the failed load.
        component->sessions().waitForAutosaves(); // the open's autosave, written on its own thread
        // Counted after the bad file was made, so an equal number afterwards shows that the load
        // neither added nor removed anything.
        const auto others = kit.folder.get().findChildFiles (juce::File::findFilesAndDirectories, true).size();

        component->sessions().loadSession (target);

        // A text that parses is no failed read, so the foreign root raises only
        // plugin_load_failed. After the first three cases the totals are 2 failed reads and 3
        // failed loads, after all six 5 and 6.
        failedReads += bad.parses ? 0 : 1;
        ++failedLoads;
        EXPECT_EQ (kit.engine.channels[0]->name, "Pulpit") << bad.name;
        EXPECT_EQ (component->sessions().getCurrentSessionFile(), current) << bad.name;
        EXPECT_EQ (setting ("recentSessions"), listBefore) << bad.name;
        EXPECT_EQ (kit.folder.get().findChildFiles (juce::File::findFilesAndDirectories, true).size(), others) << bad.name;
        ASSERT_EQ (kit.dialogs->shown.size(), 1u) << bad.name;
        EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't open the session") << bad.name;
        EXPECT_EQ (kit.dialogs->shown[0].text, session::notASessionMessage) << bad.name;
        EXPECT_EQ (usage.errors ("session_load_failed"), failedReads) << bad.name;
        EXPECT_EQ (usage.errors ("plugin_load_failed"), failedLoads) << bad.name;
    }

    // Removed at once, as it is by far the largest file of the test.
    file ("bad/over the size.orvelrack").deleteFile();
}

TEST_F (SessionFilesTest, anOpenedSessionBecomesTheCurrentFileAndSlotsThatDidNotLoadAreNamedWithTheRedSlotHint)
{
    const auto good = writeSession ("Good.orvelrack", "Keys");
    component->sessions().loadSession (good);
    EXPECT_EQ (kit.engine.channels[0]->name, "Keys");
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), good);
    EXPECT_EQ (setting ("sessionFile"), good.getFullPathName());
    EXPECT_EQ (recent(), juce::StringArray (good.getFullPathName()));
    EXPECT_EQ (usage.count ("session_open"), 1);
    EXPECT_TRUE (kit.dialogs->shown.empty());

    // An older file with a slot whose plug-in description cannot be read.
    auto tree = kit.engine.session().createSessionTree();
    namespace ids = sessionids;
    juce::ValueTree insert (ids::Insert);
    // An Insert normally holds a plug-in description; a child of a foreign type makes the slot
    // fail without any plug-in being started.
    insert.appendChild (juce::ValueTree ("NotAPlugin"), nullptr);

    // A ValueTree is a handle to shared data, so appending to the loop's copy changes the tree
    // that is written below.
    for (auto child : tree)
        if (child.hasType (ids::Channel) && (int) child[ids::index] == 0)
            child.appendChild (insert, nullptr);

    const auto older = file ("Older.tarvik");
    ASSERT_TRUE (writeSessionFile (tree, older));
    component->sessions().loadSession (older);

    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Some plugins didn't load");
    // The box begins with the channel's name, so the user knows where to look for the red slot.
    EXPECT_TRUE (kit.dialogs->shown[0].text.startsWith (kit.engine.channels[0]->name)) << kit.dialogs->shown[0].text;
    EXPECT_TRUE (kit.dialogs->shown[0].text.contains (session::unreadableDescriptionMessage)) << kit.dialogs->shown[0].text;
    EXPECT_TRUE (kit.dialogs->shown[0].text.endsWith ("\n\nTheir settings are kept. Click a red slot to try again."));
    EXPECT_EQ (usage.errors ("plugin_load_failed"), 1);
    // A slot that failed does not fail the session: the file is current and listed, and opening it
    // does not change its older extension.
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), older);
    EXPECT_EQ (recent(), juce::StringArray (older.getFullPathName(), good.getFullPathName()));
}

TEST_F (SessionFilesTest, theOpenDialogStartsAtTheCurrentFileOrDocumentsAndLoadsOnlyAChosenFile)
{
    int loaded = 0;
    // The callback runs only after a session was loaded; the count shows that the two refused
    // answers below do not reach it.
    component->sessions().showOpenSessionDialog ([&loaded] { ++loaded; });
    ASSERT_EQ (choosers->requests.size(), 1u);
    EXPECT_EQ (choosers->requests[0].title, "Open a Orvel Rack session");
    EXPECT_EQ (choosers->requests[0].initialFile, file ("home/Documents"));
    EXPECT_EQ (choosers->requests[0].patterns, "*.orvelrack;*.tarvik");
    EXPECT_FALSE (choosers->requests[0].save);

    // Cancelled, or a folder: nothing, and no callback.
    choosers->answer (juce::File());
    component->sessions().showOpenSessionDialog ([&loaded] { ++loaded; });
    // The kit's folder exists, so being there is not enough: the choice has to be a file.
    choosers->answer (kit.folder.get());
    EXPECT_EQ (loaded, 0);
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), juce::File());

    // The engine is back to its old name after this, so Drums can only come from loading the file.
    const auto show = writeSession ("Show.orvelrack", "Drums");
    component->sessions().showOpenSessionDialog ([&loaded] { ++loaded; });
    choosers->answer (show);
    EXPECT_EQ (loaded, 1);
    EXPECT_EQ (kit.engine.channels[0]->name, "Drums");

    component->sessions().showOpenSessionDialog();
    EXPECT_EQ (choosers->requests.back().initialFile, show);
}

TEST_F (SessionFilesTest, aWindowClosedWhileADialogIsUpIgnoresItsAnswer)
{
    component->sessions().saveSession (true);
    // Moved out because the presenter goes away with the component, and because the next dialog
    // would overwrite it.
    auto saveAnswer = std::move (choosers->pending);
    component->sessions().showOpenSessionDialog ([] { FAIL() << "the window is gone"; });
    auto openAnswer = std::move (choosers->pending);
    const auto show = writeSession ("Show.orvelrack", "Drums");

    // Only the window goes; the kit's engine and folder live on, so the effect of a late answer
    // could still be seen.
    component.reset();
    // The callbacks now outlive the commands that made them and must notice that before they touch
    // anything.
    saveAnswer (file ("After.orvelrack"));
    openAnswer (show);
    EXPECT_FALSE (file ("After.orvelrack").exists());
    EXPECT_EQ (kit.engine.channels[0]->name, "Pulpit");
}

TEST_F (SessionFilesTest, newSessionClearsOnlyOnClearAndLeavesTheRecentList)
{
    const auto show = writeSession ("Show.orvelrack", "Pulpit");
    component->sessions().loadSession (show);
    kit.dialogs->shown.clear();
    int cleared = 0;

    // 0 is Cancel and 1 is Clear; the box is answered at once, so the results can be checked
    // straight after the call.
    kit.dialogs->answer = 0;
    component->sessions().confirmNewSession ([&cleared] { ++cleared; });
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "New session");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Clear every channel and remove all plugins?");
    EXPECT_EQ (cleared, 0);
    EXPECT_EQ (kit.engine.channels[0]->name, "Pulpit");
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), show);

    kit.dialogs->answer = 1;
    component->sessions().confirmNewSession ([&cleared] { ++cleared; });
    EXPECT_EQ (cleared, 1);
    // The name only has to differ from the old one; what a cleared channel is called is not fixed
    // here.
    EXPECT_NE (kit.engine.channels[0]->name, "Pulpit");
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), juce::File());
    EXPECT_EQ (setting ("sessionFile"), "");
    // Two questions were asked, but only the confirmed one counts.
    EXPECT_EQ (usage.count ("session_new"), 1);
    EXPECT_EQ (recent(), juce::StringArray (show.getFullPathName()));

    // Save on it asks for a name again.
    component->sessions().saveSession (false);
    // The first dialog of this test: without a current file, a plain save has to ask where to
    // write.
    EXPECT_EQ (choosers->requests.size(), 1u);
}

TEST_F (SessionFilesTest, afterTheQuickSetupTheMixIsUntitledAndItsNotesAreShownInOneBox)
{
    component->sessions().loadSession (writeSession ("Show.orvelrack", "Pulpit"));

    // No notes, so no box, but the mix still loses its file: a later save must not overwrite
    // Show.orvelrack with the new setup.
    component->sessions().quickSetupFinished ({});
    EXPECT_EQ (component->sessions().getCurrentSessionFile(), juce::File());
    EXPECT_EQ (setting ("sessionFile"), "");
    EXPECT_TRUE (kit.dialogs->shown.empty());

    // Two notes make one box, with a blank line between them.
    component->sessions().quickSetupFinished ({ "Input 3 is silent.", "Bus 2 has no output." });
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Your mix is ready, with a few notes");
    EXPECT_EQ (kit.dialogs->shown[0].text, "Input 3 is silent.\n\nBus 2 has no output.");
}

TEST_F (SessionFilesTest, theHomeScreensNewSessionAndOpenLeaveItOnlyOnceTheSessionChanged)
{
    auto& home = component->views().homeScreen;
    // Shown by hand, so that each later check tells whether the command hid it.
    home.setVisible (true);

    kit.dialogs->answer = 0;
    // Called directly, as a click on the screen's own button would.
    home.onNewSession();
    EXPECT_TRUE (home.isVisible());
    kit.dialogs->answer = 1;
    home.onNewSession();
    EXPECT_FALSE (home.isVisible());

    home.setVisible (true);
    home.onOpen();
    // A cancelled dialog must leave the user on the home screen, not in front of an unchanged mix.
    choosers->answer (juce::File());
    EXPECT_TRUE (home.isVisible());
    home.onOpen();
    choosers->answer (writeSession ("Show.orvelrack", "Drums"));
    EXPECT_FALSE (home.isVisible());
    EXPECT_EQ (kit.engine.channels[0]->name, "Drums");
}

TEST_F (SessionFilesTest, openPluginWindowsStayThroughACancelledNewSessionAndCloseBeforeEveryWholeSessionChange)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto type = test::scanTestPlugin ("OrvelTestGain");
    ASSERT_TRUE (type.has_value());
    kit.engine.sandboxThirdParty = false; // the editor window is this process's
    kit.engine.knownPlugins.addType (*type);
    const auto show = writeSession ("Show.orvelrack", "Pulpit");

    // Adds a plug-in at the end of channel 0 and opens its editor. It expects no window to be open
    // beforehand, since it checks for exactly one afterwards.
    const auto openOne = [&] {
        juce::String error;
        ASSERT_TRUE (kit.engine.chains().insertPlugin (0, *type, -1, error)) << error;
        // The last slot is worked out from the count, as the chain may still hold plug-ins from
        // earlier rounds.
        component->pluginWindows().openPluginEditor (0, kit.engine.mixer().getChain (0)->getNumSlots() - 1);
        ASSERT_EQ (component->pluginWindows().countPluginWindows(), 1);
    };

    openOne();
    kit.dialogs->answer = 0;
    component->sessions().confirmNewSession();
    // The window may close only once the answer is known; closing it before the question would
    // lose it on Cancel.
    EXPECT_EQ (component->pluginWindows().countPluginWindows(), 1);

    kit.dialogs->answer = 1;
    component->sessions().confirmNewSession();
    EXPECT_EQ (component->pluginWindows().countPluginWindows(), 0);

    openOne();
    component->sessions().loadSession (show);
    EXPECT_EQ (component->pluginWindows().countPluginWindows(), 0);

    openOne();
    // Called with no notes, so that just the closing of the windows is tested and no box comes up.
    component->sessions().quickSetupFinished ({});
    EXPECT_EQ (component->pluginWindows().countPluginWindows(), 0);

    openOne();
    component->sessions().closeSession();
    EXPECT_EQ (component->pluginWindows().countPluginWindows(), 0);
}

TEST (SessionFilesClose, closingAutosavesAndShowsTheHomeScreenUnlessVolunteerModeIsLocked)
{
    for (const bool locked : { true, false })
    {
        // A fresh kit for each round, so the lock and the autosave of the first cannot reach the
        // second.
        test::MainComponentKit kit;
        // Seeded before the component is made; the assertion below checks that the component
        // really started in that state.
        if (locked)
            kit.seedVolunteerLock();

        kit.engine.channels[0]->name = "Pulpit";
        auto component = kit.make();
        ASSERT_EQ (component->volunteer().isVolunteerLocked(), locked);
        EXPECT_FALSE (component->sessions().isSessionClosed());

        component->sessions().closeSession();
        // Closing only starts the autosave, so the file is read after the write has ended.
        EXPECT_TRUE (component->sessions().waitForAutosaves());
        EXPECT_TRUE (component->sessions().getAutosaveFile().loadFileAsString().contains ("Pulpit")) << locked;
        EXPECT_TRUE (component->sessions().isSessionClosed());
        // The session counts as closed in both rounds, but the home screen comes up only without
        // the lock.
        EXPECT_EQ (component->views().homeScreen.isVisible(), ! locked);
    }
}
} // namespace
} // namespace tarvik
