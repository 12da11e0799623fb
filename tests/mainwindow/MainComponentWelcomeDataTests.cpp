/*
 * Checks what the home screen shows a returning user: the name it greets, the card for the last
 * session, the recent files, the device names and the audio status. The name and device rules are
 * static functions, tried on plain strings. The rest runs on a component made by MainComponentKit,
 * whose settings, dialogs and folder the tests fill before asking the component for its data.
 * Because autosaves are waited for before files are compared, the file times read afterwards are
 * settled.
 */
#include "engine/session/SessionFile.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "platform/LogonName.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainComponentWelcomeData, theGreetingTakesTheStoredNameElseAFirstNameOfTheLogonName)
{
    struct Case
    {
        // The three columns are the name from the settings, the account's full name, and the
        // expected result, where an empty string means no name is greeted.
        const char* stored;
        const char* logon;
        const char* greeted;
    };

    // The stored name is cleaned before it is judged empty, so three spaces fall through to the
    // logon name and give "Ann". The refused words hold for the logon name alone: a stored "  root
    // " is trimmed and kept. The last row has 40 letters and is cut to 30, the 26 capitals and
    // "abcd".
    const Case cases[] = {
        { "", "Ann Lee", "Ann" },
        { "", "  Ann   Lee  ", "Ann" },
        { "", "ann", "" },              // one word: an account name
        { "", "Admin Account", "" },    // a refused word in any case
        { "", "GUEST user", "" },
        { "", "3d Studio", "" },        // not starting with a letter
        { "", "", "" },
        { "Sam", "Ann Lee", "Sam" },    // a stored name always wins
        { "  root ", "Ann Lee", "root" },
        { "   ", "Ann Lee", "Ann" },
        { "Jo\x01\n\tBeth", "", "Jo Beth" },  // control characters go
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HomeScreen::chooseGreetingName (c.stored, c.logon), juce::String (c.greeted))
            << "stored \"" << c.stored << "\", logon \"" << c.logon << "\"";

    // The account comment is a comma-separated list whose first field is the full name, so the
    // empty fields after it must not leak into the greeting.
    EXPECT_EQ (platform::fullNameFromComment ("Ann Lee,,,"), "Ann Lee");
    EXPECT_EQ (platform::fullNameFromComment (""), "");
}

TEST (MainComponentWelcomeData, theNameDialogStoresThirtyCharactersAndAnEmptySaveBringsTheLogonNameBack)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    // A fixed source keeps the result independent of the account that runs the test.
    component->home().setLogonNameSource ([] { return juce::String ("Ann Lee"); });
    auto& home = component->views().homeScreen;

    kit.dialogs->answer = 1;
    // Two spaces and 40 letters go in and 30 letters must come out. The trim therefore has to come
    // before the cut; the other way round would leave 28.
    kit.dialogs->answerText = "  " + juce::String::repeatedString ("x", 40);
    home.onChangeName();
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Your name");
    EXPECT_EQ (kit.dialogs->shown[0].text, "What should the welcome page call you?");
    EXPECT_EQ (kit.settings->getValue ("userName"), juce::String::repeatedString ("x", 30));
    EXPECT_EQ (home.getUserName(), juce::String::repeatedString ("x", 30));

    kit.dialogs->answer = 0; // Cancel keeps it
    // The box hands back a text even on Cancel, so a handler that looked at the text alone would
    // store "Bo".
    kit.dialogs->answerText = "Bo";
    home.onChangeName();
    EXPECT_EQ (kit.settings->getValue ("userName"), juce::String::repeatedString ("x", 30));

    kit.dialogs->answer = 1;
    kit.dialogs->answerText = "   ";
    home.onChangeName();
    // An empty save writes an empty value and leaves the key in place; the greeting then falls
    // back to the first word of the logon name.
    EXPECT_TRUE (kit.settings->containsKey ("userName"));
    EXPECT_EQ (kit.settings->getValue ("userName"), "");
    EXPECT_EQ (home.getUserName(), "Ann");
}

TEST (MainComponentWelcomeData, theContinueCardFollowsTheSessionFileTheAutosaveAndClosing)
{
    test::MainComponentKit kit;
    auto component = kit.make();

    // A first start: nothing to continue.
    auto last = component->home().makeLastSession();
    EXPECT_FALSE (last.available);
    EXPECT_EQ (last.title, "Your last mix");
    EXPECT_EQ (last.modifiedMs, 0);
    // The channel count comes from the running engine, so it is filled in even when there is
    // nothing to continue.
    EXPECT_EQ (last.channelCount, kit.engine.channelsInUse.load());

    // A session file wins; once deleted the autosave's time stands in.
    ASSERT_TRUE (component->sessions().autosaveSession());
    // The time may be set only after the write has ended, or a late write would put a new time
    // over it.
    ASSERT_TRUE (component->sessions().waitForAutosaves());
    const auto autosave = component->sessions().getAutosaveFile();
    // Months count from 0 in juce::Time, so this is 2 January 2025 and the session below gets 7
    // June 2026. Different times show which of the two files the card was read from.
    ASSERT_TRUE (autosave.setLastModificationTime (juce::Time (2025, 0, 2, 10, 0)));
    const auto session = kit.folder.file ("Sunday.orvelrack");
    ASSERT_TRUE (writeSessionFile (kit.engine.session().createSessionTree(), session));
    ASSERT_TRUE (session.setLastModificationTime (juce::Time (2026, 5, 7, 9, 30)));
    component->sessions().loadSession (session);
    // Opening a session rewrites the autosave too, so its 2025 time is gone from here on. The
    // later check reads the time back from the file for that reason.
    ASSERT_TRUE (component->sessions().waitForAutosaves());

    last = component->home().makeLastSession();
    EXPECT_TRUE (last.available);
    EXPECT_EQ (last.title, "Sunday");
    EXPECT_EQ (last.modifiedMs, session.getLastModificationTime().toMilliseconds());

    ASSERT_TRUE (session.deleteFile());
    last = component->home().makeLastSession();
    EXPECT_TRUE (last.available);
    EXPECT_EQ (last.title, "Your last mix");
    EXPECT_EQ (last.modifiedMs, autosave.getLastModificationTime().toMilliseconds());

    // A folder where the autosave should be is no last mix; Close session makes one.
    ASSERT_TRUE (autosave.deleteFile());
    ASSERT_TRUE (autosave.createDirectory());
    // A file inside keeps the folder from being empty, so it cannot simply be replaced by the
    // autosave.
    ASSERT_TRUE (autosave.getChildFile ("keep").replaceWithText ("x"));
    EXPECT_FALSE (component->home().makeLastSession().available);
    component->sessions().closeSession(); // its autosave cannot be written over the folder
    // The wait also reports failure: false means that an autosave could not be written.
    EXPECT_FALSE (component->sessions().waitForAutosaves());
    last = component->home().makeLastSession();
    EXPECT_TRUE (last.available);
    // The card is available through the close itself, and with no autosave file to ask, the time
    // stays 0.
    EXPECT_EQ (last.modifiedMs, 0);
    EXPECT_TRUE (autosave.isDirectory());
    EXPECT_TRUE (component->views().homeScreen.isVisible());
}

TEST (MainComponentWelcomeData, theRecentTilesLeaveOutTheCurrentFileAndWhatIsNoFile)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    juce::StringArray paths;

    for (auto name : { "A", "B", "C" })
    {
        const auto file = kit.folder.file (juce::String (name) + ".orvelrack");
        ASSERT_TRUE (writeSessionFile (kit.engine.session().createSessionTree(), file));
        paths.add (file.getFullPathName());
    }

    // A folder with the session ending shows that a path must exist as a file; the ending alone is
    // not enough.
    kit.folder.file ("Folder.orvelrack").createDirectory();
    kit.settings->setValue ("recentSessions", juce::StringArray { paths[1], kit.folder.file ("Gone.orvelrack").getFullPathName(),
                                                                  kit.folder.file ("Folder.orvelrack").getFullPathName(),
                                                                  paths[0], paths[1], paths[2] }
                                                  .joinIntoString ("\n"));
    component->sessions().loadSession (juce::File (paths[2]));
    // The list is set again after the load, so the order tested is this one whatever the load
    // stored. It now holds the open file C in the middle and B twice.
    kit.settings->setValue ("recentSessions", juce::StringArray { paths[1], kit.folder.file ("Gone.orvelrack").getFullPathName(),
                                                                  kit.folder.file ("Folder.orvelrack").getFullPathName(),
                                                                  paths[2], paths[0], paths[1] }
                                                  .joinIntoString ("\n"));
    component->home().showHomeScreen();

    const auto& shown = component->views().homeScreen.getRecentSessions();
    // Traced through the list: B stays, Gone does not exist, Folder is a directory, C is open now,
    // A stays, and the second B is a repeat. The stored order is kept.
    EXPECT_EQ (shown, (juce::StringArray { paths[1], paths[0] }));
}

TEST (MainComponentWelcomeData, devicesSharingANameAreToldApartByTheirType)
{
    // A key is the type, a bar and the name. Scarlett occurs twice and gets its type added, while
    // Onboard and system are unique and stay short. A key without a bar yields an empty name but
    // keeps its place, so names and keys share their indices.
    EXPECT_EQ (HomeScreen::deviceDisplayNames ({ "ALSA|Scarlett", "JACK|Scarlett", "ALSA|Onboard", "JACK|system", "bare" }),
               (juce::StringArray { "Scarlett (ALSA)", "Scarlett (JACK)", "Onboard", "system", "" }));

    // Hundreds of devices stay one name each.
    juce::StringArray many;

    for (int i = 0; i < 300; ++i)
        many.add ("ALSA|Device " + juce::String (i));

    const auto names = HomeScreen::deviceDisplayNames (many);
    ASSERT_EQ (names.size(), 300);
    EXPECT_EQ (names[299], "Device 299");
}

TEST (MainComponentWelcomeData, theAudioStatusNamesTheProblemOfTheDevice)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    component->home().showHomeScreen();
    const auto& status = component->views().homeScreen.getAudioStatus();

    // No device open: the list decides.
    EXPECT_TRUE (status.currentDeviceKey.isEmpty());
    // The machine running the test may or may not have audio devices, so the expected text is
    // chosen from the list that was found.
    EXPECT_EQ (status.problem, status.deviceKeys.isEmpty() ? "no audio device found" : "");
    EXPECT_EQ (status.deviceNames.size(), status.deviceKeys.size());
}
} // namespace
} // namespace tarvik
