/*
 * Drives the welcome page through its public methods and checks its layout, texts, choices,
 * callbacks and repaints. The page reports choices through callbacks and waits for its owner to
 * set the new state, so tests record the callbacks and push state in by hand. Mouse and key
 * handlers are called directly, while pill clicks go through the message loop. Time comes from the
 * fixture's manual clock, and timer ticks are called by hand. A second fixture puts the page on
 * the desktop for tests of repainting and the timer, which depend on the page being visible.
 */
#include "setup/WelcomeTestSupport.h"
#include "ui/SkinPalette.h"
#include "ui/Skins.h"

#include <utime.h>
#include <vector>

namespace tarvik::test
{
namespace
{
/** A mouse event on the page (or one of its children) at a page position. */
juce::MouseEvent mouseAt (juce::Component& page, juce::Point<int> position, bool dragged = false,
                          juce::Component* over = nullptr)
{
    // position is given in page coordinates and converted, so a test can aim at a child by its
    // place on the page. With over set, the page's handler gets an event that belongs to the
    // child, as a mouse listener does.
    auto* eventComponent = over != nullptr ? over : &page;
    const auto local = eventComponent->getLocalPoint (&page, position).toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The press is put at the release point, so the dragged flag alone marks a drag.
    return { juce::Desktop::getInstance().getMainMouseSource(), local, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             eventComponent, eventComponent, now, local, now, 1, dragged };
}

/** Clicks a real pill and runs the message loop until the click was delivered. */
void click (juce::Button& button)
{
    // triggerClick only posts the click, so the message loop must run before onClick is called.
    // The wrapper records the arrival and passes the click on; it refers to locals of this
    // function, so the old callback has to be put back before returning.
    bool clicked = false;
    auto previous = button.onClick;
    button.onClick = [&] {
        clicked = true;

        if (previous != nullptr)
            previous();
    };
    button.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return clicked; }, 2000)) << button.getButtonText();
    button.onClick = previous;
}

/** Files of the fixture, each with some bytes. */
juce::File makeFile (const ScopedTempFolder& folder, const juce::String& path)
{
    auto file = folder.file (path);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText ("<OrvelRackSession/>"));
    return file;
}

TEST_F (WelcomeTest, recentSessionsKeepTheFirstFourDistinctFilesInOrder)
{
    ScopedTempFolder folder;
    juce::StringArray paths;

    // Six usable files, two more than the page keeps: the last two must be dropped for their place
    // in the list, not for a fault of their own.
    for (auto name : { "Sunday.orvelrack", "Easter.orvelrack", "Youth.orvelrack", "Carols.orvelrack", "Talk.orvelrack",
                       "Band night.orvelrack" })
        paths.add (makeFile (folder, name).getFullPathName());

    // A folder with a session's extension shows that the name alone does not qualify a path.
    folder.file ("A folder.orvelrack").createDirectory();

    // Sunday twice, a folder, an empty path, a missing file and a relative path among them.
    const juce::StringArray given { paths[0], paths[1], paths[0], folder.file ("A folder.orvelrack").getFullPathName(), "",
                                    folder.file ("Gone.orvelrack").getFullPathName(), "Talk.orvelrack",
                                    paths[2], paths[3], paths[4], paths[5] };

    auto& page = make();
    page.setRecentSessions (given);
    EXPECT_EQ (page.getRecentSessions(), (juce::StringArray { paths[0], paths[1], paths[2], paths[3] }));
    EXPECT_TRUE (page.getLayout().recentShown);

    page.setRecentSessions ({});
    EXPECT_TRUE (page.getRecentSessions().isEmpty());
    EXPECT_FALSE (page.getLayout().recentShown);
}

TEST_F (WelcomeTest, theRecentRowShowsOnlyFromSevenHundredTwentyPixelsAndTheBlockIsCentred)
{
    ScopedTempFolder folder;
    auto& page = make();
    page.setRecentSessions ({ makeFile (folder, "Sunday.orvelrack").getFullPathName() });

    // The block is 564 high with the recent row and 428 without. Its top is half the free height
    // plus 24: (900 - 564) / 2 + 24 = 192, and at 719 the half rounds down, 145 + 24 = 169. At 500
    // the sum would be 60, so the smallest top, 72, applies.
    struct Case { int height; bool shown; int block, top; };

    for (const auto& c : { Case { 900, true, 564, 192 }, Case { 720, true, 564, 102 }, Case { 719, false, 428, 169 },
                           Case { 600, false, 428, 110 }, Case { 500, false, 428, 72 } })
    {
        page.setSize (1440, c.height);
        const auto& layout = page.getLayout();
        EXPECT_EQ (layout.recentShown, c.shown) << c.height;
        EXPECT_EQ (layout.blockHeight, c.block) << c.height;
        EXPECT_EQ (layout.top, c.top) << c.height;
    }
}

TEST_F (WelcomeTest, theCardsAndTheirControlsSitWhereTheLayoutPutsThem)
{
    auto& page = make (1440, 900);
    const auto& l = page.getLayout();

    // The content is centred, (1440 - 860) / 2 = 290, and the cards fill it with a gap of 14: 470
    // + 14 + 376 = 860.
    EXPECT_EQ (l.contentWidth, 860);
    EXPECT_EQ (l.contentX, 290);
    EXPECT_EQ (l.learn, juce::Rectangle<int> (1332, 22, 76, 32));
    EXPECT_EQ (l.greeting, juce::Rectangle<int> (290, l.top + 28, 860, 50));
    EXPECT_EQ (l.audioCard, juce::Rectangle<int> (290, l.top + 128, 470, 300));
    EXPECT_EQ (l.sessionCard, juce::Rectangle<int> (774, l.top + 128, 376, 300));

    // Audio card: pickers 2u, u and the rest, mode pills side by side, the bottom row flush with the inner bottom.
    const auto inner = l.audioCard.reduced (18);
    // The inner width is 470 - 36 = 434. Two gaps of 10 leave 414, a quarter of which rounds down
    // to 103; the device picker takes two such shares, the rate picker one, and the buffer picker
    // the remaining 105, so rounding leaves no gap at the right edge.
    EXPECT_EQ (page.getDevicePicker().getBounds(), juce::Rectangle<int> (inner.getX(), inner.getY() + 54, 206, 34));
    EXPECT_EQ (page.getRatePicker().getBounds(), juce::Rectangle<int> (inner.getX() + 216, inner.getY() + 54, 103, 34));
    EXPECT_EQ (page.getBufferPicker().getBounds().getRight(), inner.getRight());
    EXPECT_EQ (l.pickerLabels[0], juce::Rectangle<int> (inner.getX(), inner.getY() + 37, 206, 14));
    EXPECT_EQ (page.getDeskModePill().getBounds(), juce::Rectangle<int> (inner.getX(), inner.getY() + 116, 213, 38));
    EXPECT_EQ (page.getMixModePill().getBounds(), juce::Rectangle<int> (inner.getX() + 221, inner.getY() + 116, 213, 38));
    EXPECT_EQ (l.meterStrip, juce::Rectangle<int> (inner.getX(), inner.getY() + 168, 434, 42));
    // From the right, 126, a gap of 8 and 138 make 272, and the latency line gets the other 162 of
    // 434.
    EXPECT_EQ (page.getMoreSettingsPill().getBounds(), juce::Rectangle<int> (inner.getRight() - 126, inner.getBottom() - 36, 126, 36));
    EXPECT_EQ (page.getInputsOutputsPill().getBounds(), juce::Rectangle<int> (inner.getRight() - 272, inner.getBottom() - 36, 138, 36));
    EXPECT_EQ (l.latencyLine, juce::Rectangle<int> (inner.getX(), inner.getBottom() - 36, 162, 36));

    // Session card: the Continue box, the Continue pill 6 px over the row of three.
    const auto session = l.sessionCard.reduced (18);
    EXPECT_EQ (l.continueBox, juce::Rectangle<int> (session.getX(), session.getY() + 36, 340, 72));
    // 340 less two gaps of 6 is 328, which three pills cannot share evenly: 109, 109 and 110 for
    // the last.
    EXPECT_EQ (page.getNewSessionPill().getBounds(), juce::Rectangle<int> (session.getX(), session.getBottom() - 40, 109, 40));
    EXPECT_EQ (page.getOpenPill().getBounds(), juce::Rectangle<int> (session.getX() + 115, session.getBottom() - 40, 109, 40));
    EXPECT_EQ (page.getVolunteerPill().getBounds(), juce::Rectangle<int> (session.getX() + 230, session.getBottom() - 40, 110, 40));
    EXPECT_EQ (page.getContinuePill().getBounds(), juce::Rectangle<int> (session.getX(), session.getBottom() - 96, 340, 50));

    // No recent sessions were given, yet the row's rectangles are worked out, so recentShown has
    // to be asked before using them. Four tiles of 206 with gaps of 12 fill the 860, which makes
    // the step 218.
    EXPECT_EQ (l.recentCaption, juce::Rectangle<int> (290, l.top + 128 + 324, 860, 18));
    EXPECT_EQ (l.tiles[3], juce::Rectangle<int> (290 + 3 * 218, l.top + 128 + 342, 206, 94));
}

TEST_F (WelcomeTest, theChildrenCarryTheirTextsTooltipsAndFirstChoice)
{
    auto& page = make();
    EXPECT_TRUE (page.isOpaque());
    EXPECT_TRUE (page.getWantsKeyboardFocus());
    EXPECT_EQ (page.getContinuePill().getButtonText(), "Continue");
    EXPECT_TRUE (page.getContinuePill().isPrimary());
    EXPECT_EQ (page.getContinuePill().getTooltip(), "");
    EXPECT_EQ (page.getOpenPill().getTooltip(), "Open a Orvel Rack session from your folders");
    EXPECT_EQ (page.getDeskModePill().getButtonText(), juce::String (juce::CharPointer_UTF8 ("Plug-ins on a desk \xc2\xb7 1 to 1")));
    EXPECT_TRUE (page.getDeskModePill().selected);
    EXPECT_FALSE (page.getMixModePill().selected);
    EXPECT_EQ (page.getBufferPicker().getTooltip(),
               "Buffer size in samples. Smaller is less delay, but needs more of the computer. 64 or 128 suits most shows");

    for (auto* pill : { &page.getNewSessionPill(), &page.getOpenPill(), &page.getVolunteerPill(), &page.getInputsOutputsPill(),
                        &page.getMoreSettingsPill(), &page.getDeskModePill(), &page.getMixModePill() })
    {
        EXPECT_FALSE (pill->isPrimary()) << pill->getButtonText();
        EXPECT_TRUE (pill->getWantsKeyboardFocus());
        EXPECT_EQ (pill->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    WelcomeView::LastSession last;
    last.available = true;
    last.title = "Your last mix";
    page.setLastSession (last);
    EXPECT_EQ (page.getContinuePill().getButtonText(), "Continue your last mix");
    EXPECT_EQ (page.getGreeting(), "Welcome back");
    // Spaces and the line break around the name are cut before it joins the greeting.
    page.setUserName ("  Sam \n");
    EXPECT_EQ (page.getGreeting(), "Welcome back, Sam");

    last.available = false;
    page.setLastSession (last);
    EXPECT_EQ (page.getContinuePill().getButtonText(), "Go to the mixer");
    EXPECT_EQ (page.getGreeting(), "Welcome, Sam");
}

TEST_F (WelcomeTest, theAudioCardTellsWhetherTheInterfaceIsReady)
{
    auto& page = make();

    struct Case { const char* key; const char* problem; double latency; const char* word; juce::String line; bool amber; };
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    // An empty key decides the status word even if there is a problem, while the line shows the
    // problem first, with a capital letter added. Latency speaks only when neither applies, and
    // from 4.0 ms it asks for attention although the word stays Ready.
    const Case cases[] = {
        { "", "", 0.0, "No audio device", "Choose a device", true },
        { "", "no audio device found", 0.0, "No audio device", "No audio device found", true },
        { "ALSA|Studio 18", "the device has no inputs", 2.9, "Needs attention", "The device has no inputs", true },
        { "ALSA|Studio 18", "", 2.9, "Ready", "Latency 2.9 ms" + dot + "great for live", false },
        { "ALSA|Studio 18", "", 4.0, "Ready", "Latency 4.0 ms" + dot + "fine for speech", true },
        { "ALSA|Studio 18", "", 8.0, "Ready", "Latency 8.0 ms" + dot + "too slow for in-ears", true },
    };

    for (const auto& c : cases)
    {
        auto status = readyStatus();
        status.currentDeviceKey = c.key;
        status.problem = c.problem;
        status.latencyMs = c.latency;
        page.setAudioStatus (status);
        EXPECT_EQ (page.getStatusWord(), c.word) << c.key << " " << c.problem;
        EXPECT_EQ (page.getLatencyLine(), c.line) << c.key << " " << c.problem;
        EXPECT_EQ (page.needsAttention(), c.amber) << c.key << " " << c.problem << " " << c.latency;
    }
}

TEST_F (WelcomeTest, thePickersListTheDeviceRatesAndSizesAndRaiseOnlyRealChanges)
{
    auto& page = make();
    std::vector<juce::String> devices;
    std::vector<double> rates;
    std::vector<int> sizes;
    page.onDeviceChosen = [&] (const juce::String& key) { devices.push_back (key); };
    page.onSampleRateChosen = [&] (double rate) { rates.push_back (rate); };
    page.onBufferSizeChosen = [&] (int samples) { sizes.push_back (samples); };

    auto status = readyStatus();
    page.setAudioStatus (status);

    auto& device = page.getDevicePicker();
    auto& rate = page.getRatePicker();
    auto& buffer = page.getBufferPicker();
    EXPECT_EQ (device.getNumItems(), 2);
    EXPECT_EQ (device.getText(), "Studio 18");
    EXPECT_EQ (rate.getItemText (0), "44.1 kHz");
    EXPECT_EQ (rate.getText(), "48 kHz");
    EXPECT_EQ (buffer.getText(), "128");
    EXPECT_TRUE (rate.isEnabled());
    EXPECT_TRUE (buffer.isEnabled());

    // Refilling raised nothing; the open device chosen again raises nothing either.
    device.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (devices.empty());
    // Item ids are the list index plus 1, as a combo box keeps 0 for nothing selected: id 2 is the
    // second key, id 3 the rate 96000, id 1 the buffer size 64. The synchronous notification runs
    // the callback before the call returns.
    device.setSelectedId (2, juce::sendNotificationSync);
    rate.setSelectedId (3, juce::sendNotificationSync);
    buffer.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (devices, std::vector<juce::String> { "JACK|system" });
    EXPECT_EQ (rates, std::vector<double> { 96000.0 });
    EXPECT_EQ (sizes, std::vector<int> { 64 });

    // No device: the prompt, and nothing to pick a rate or size from.
    status.currentDeviceKey = {};
    status.sampleRates.clear();
    status.bufferSizes.clear();
    status.currentSampleRate = 0.0;
    page.setAudioStatus (status);
    EXPECT_EQ (device.getSelectedId(), 0);
    EXPECT_EQ (device.getText(), "");
    EXPECT_EQ (device.getTextWhenNothingSelected(), "Choose an audio device");
    EXPECT_FALSE (rate.isEnabled());
    EXPECT_FALSE (buffer.isEnabled());
    // The same item that raised nothing above now counts as a change, since no device is open.
    device.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (devices.back(), "ALSA|Studio 18");

    // A device whose key has no place in the keys is ignored.
    status.deviceNames.add ("Ghost");
    page.setAudioStatus (status);
    // Three names now face two keys, so id 3 has nothing to report. The list is emptied first, as
    // it still holds earlier choices.
    devices.clear();
    device.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (devices.empty());
}

TEST_F (WelcomeTest, theModePillsAskOnlyForTheOtherModeAndShowWhatTheOwnerSet)
{
    auto& page = make();
    std::vector<bool> asked;
    page.onModeChosen = [&] (bool desk) { asked.push_back (desk); };

    // A new page is in desk mode, so this click asks for what is already set.
    click (page.getDeskModePill());
    EXPECT_TRUE (asked.empty());
    // The callback's argument is true for desk, so the mix pill sends false. The page keeps its
    // selection until setDeskMode is called.
    click (page.getMixModePill());
    EXPECT_EQ (asked, std::vector<bool> { false });
    EXPECT_TRUE (page.getDeskModePill().selected) << "the choice waits for the confirmation";

    page.setDeskMode (false);
    EXPECT_FALSE (page.getDeskModePill().selected);
    EXPECT_TRUE (page.getMixModePill().selected);
    // Now mix is the current mode and its pill is the silent one; only the desk pill adds an
    // entry.
    click (page.getMixModePill());
    click (page.getDeskModePill());
    EXPECT_EQ (asked, (std::vector<bool> { false, true }));
}

TEST_F (WelcomeTest, eachPillRaisesItsOwnCallback)
{
    auto& page = make();
    juce::StringArray raised;
    page.onContinue = [&] { raised.add ("continue"); };
    page.onNewSession = [&] { raised.add ("new"); };
    page.onOpen = [&] { raised.add ("open"); };
    page.onVolunteer = [&] { raised.add ("volunteer"); };
    page.onInputsOutputs = [&] { raised.add ("io"); };
    page.onMoreSettings = [&] { raised.add ("settings"); };

    // Each click is delivered before the next is made, so the list shows which callback a pill
    // raised and that none ran twice.
    for (auto* pill : { &page.getContinuePill(), &page.getNewSessionPill(), &page.getOpenPill(), &page.getVolunteerPill(),
                        &page.getInputsOutputsPill(), &page.getMoreSettingsPill() })
        click (*pill);

    EXPECT_EQ (raised, (juce::StringArray { "continue", "new", "open", "volunteer", "io", "settings" }));

    // Unset callbacks are skipped.
    auto& bare = make();
    // make has destroyed the first page, so page must not be used from here. The mix pill is
    // clicked rather than the desk pill, which is already selected and would not reach its
    // callback.
    click (bare.getContinuePill());
    click (bare.getMixModePill());
}

TEST_F (WelcomeTest, escapeAloneContinuesAndOtherKeysAreLeftToOthers)
{
    auto& page = make();
    int continued = 0;
    page.onContinue = [&] { ++continued; };

    // A true answer stops JUCE from offering the key to parent components, so the page may give it
    // only for a key it acts on.
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (continued, 1);

    for (auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::shiftModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (mods), 0)));

    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('n', juce::ModifierKeys::ctrlModifier, 'n')));
    EXPECT_EQ (continued, 1);
}

TEST_F (WelcomeTest, clicksOnTheLearnButtonTheGreetingAndATileOpenThemButADragOpensNothing)
{
    ScopedTempFolder folder;
    const auto sunday = makeFile (folder, "Shows/Sunday.orvelrack");
    const auto easter = makeFile (folder, "Shows/Easter.orvelrack");
    auto& page = make();
    page.setRecentSessions ({ sunday.getFullPathName(), easter.getFullPathName() });

    juce::StringArray raised;
    std::vector<juce::File> opened;
    page.onLearn = [&] { raised.add ("learn"); };
    page.onChangeName = [&] { raised.add ("name"); };
    page.onOpenRecent = [&] (const juce::File& file) { opened.push_back (file); };

    const auto& l = page.getLayout();
    // Tiles follow the order of the recent list, so tiles[1] is Easter.
    page.mouseUp (mouseAt (page, l.learn.getCentre()));
    page.mouseUp (mouseAt (page, l.greeting.getCentre()));
    page.mouseUp (mouseAt (page, l.tiles[1].getCentre()));
    EXPECT_EQ (raised, (juce::StringArray { "learn", "name" }));
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], easter);

    // Dragged before release, an empty tile place, a click that ends on a child: nothing.
    page.mouseUp (mouseAt (page, l.tiles[0].getCentre(), true));
    page.mouseUp (mouseAt (page, l.learn.getCentre(), true));
    page.mouseUp (mouseAt (page, l.tiles[2].getCentre()));
    // The position lies on the page, but the event belongs to the pill, which handles its own
    // click.
    page.mouseUp (mouseAt (page, page.getOpenPill().getBounds().getCentre(), false, &page.getOpenPill()));
    EXPECT_EQ (raised.size(), 2);
    EXPECT_EQ (opened.size(), 1u);
}

TEST_F (WelcomeTest, hoverPointsAtTheClickablePartsWithTheirTooltipsAndLiftsATile)
{
    ScopedTempFolder folder;
    const auto sunday = makeFile (folder, "Shows/Sunday.orvelrack");
    auto& page = make();
    page.setRecentSessions ({ sunday.getFullPathName() });
    const auto& l = page.getLayout();

    // Each move over the page itself replaces the hover key, and the tooltip follows it; a tile's
    // key ends in its index.
    page.mouseMove (mouseAt (page, l.tiles[0].getCentre()));
    EXPECT_EQ (page.getHoverKey(), "tile0");
    EXPECT_EQ (page.getTooltip(), "Open " + sunday.getFullPathName());
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    page.mouseMove (mouseAt (page, l.greeting.getCentre()));
    EXPECT_EQ (page.getHoverKey(), "name");
    EXPECT_EQ (page.getTooltip(), "Click to change the name the welcome page greets you by");

    page.mouseMove (mouseAt (page, l.learn.getCentre()));
    EXPECT_EQ (page.getHoverKey(), "learn");
    EXPECT_EQ (page.getTooltip(), "");

    // Movement over a child counts as activity but leaves the hover alone; leaving the page clears it.
    page.mouseMove (mouseAt (page, page.getOpenPill().getBounds().getCentre(), false, &page.getOpenPill()));
    EXPECT_EQ (page.getHoverKey(), "learn");
    page.mouseExit (mouseAt (page, { 2, 2 }));
    EXPECT_EQ (page.getHoverKey(), "");
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (WelcomeTest, aTileNamesItsFolderAndDateAndAnUnreadableDateLeavesItEmpty)
{
    ScopedTempFolder folder;
    auto sunday = makeFile (folder, "Church/Sunday.orvelrack");
    auto undated = makeFile (folder, "Hall/Undated.orvelrack");
    // Dated on the fixture clock's own day, 14 May 2026, so the tile reads Today whatever day the
    // test runs.
    ASSERT_TRUE (sunday.setLastModificationTime (juce::Time (localMs (2026, 5, 14, 9, 30))));
    // A write time of 0 is what the framework answers when it cannot read one.
    const struct utimbuf epoch { 0, 0 };
    ASSERT_EQ (::utime (undated.getFullPathName().toRawUTF8(), &epoch), 0);
    // Confirms that the file system kept the time; otherwise the empty date below would be tested
    // with an ordinary one.
    ASSERT_EQ (undated.getLastModificationTime().toMilliseconds(), 0);

    auto& page = make();
    page.setRecentSessions ({ sunday.getFullPathName(), undated.getFullPathName() });
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    EXPECT_EQ (page.getTileDetail (0), "Church" + dot + "Today at 9:30 AM");
    EXPECT_EQ (page.getTileDetail (1), "Hall" + dot);
    // There are two sessions, so index 2 has no tile and gives an empty text.
    EXPECT_EQ (page.getTileDetail (2), "");
}

TEST_F (WelcomeTest, levelsDecayHoldTheirSoundTimeAndFollowTheChannelCount)
{
    auto& page = make();
    std::vector<float> levels (40, 0.0f);

    for (int i = 0; i < 35; ++i)
        levels[(size_t) i] = 0.5f;

    levels[39] = 0.01f; // beyond the 32 bars, still counted
    page.setInputLevels (levels.data(), 40);
    EXPECT_EQ (page.getLevelCount(), 40);
    // 35 channels at 0.5 and the one at index 39 make 36, more than the 32 bars of the strip.
    EXPECT_EQ (page.countChannelsWithSound(), 36);

    // 1.4 s later still sounding; after 1.5 s of silence no longer.
    std::vector<float> silence (40, 0.0f);
    // The clock counts in milliseconds. An update of silence must not renew the sound time: the
    // second one comes 1600 ms after the sound, past the 1500 it holds.
    clock.monotonic += 1400.0;
    page.setInputLevels (silence.data(), 40);
    EXPECT_EQ (page.countChannelsWithSound(), 36);
    clock.monotonic += 200.0;
    page.setInputLevels (silence.data(), 40);
    EXPECT_EQ (page.countChannelsWithSound(), 0);

    // Just under the sound threshold is silence; bad values are taken as silence too.
    std::vector<float> quiet { 0.0031f, std::numeric_limits<float>::quiet_NaN(), -1.0f, 7.0f };
    page.setInputLevels (quiet.data(), 4);
    EXPECT_EQ (page.getLevelCount(), 4);
    // Of the four only 7.0 is taken as sound, although it is above full scale.
    EXPECT_EQ (page.countChannelsWithSound(), 1);
    page.setInputLevels (nullptr, 0);
    EXPECT_EQ (page.getLevelCount(), 0);
    EXPECT_EQ (page.countChannelsWithSound(), 0);
}

//==============================================================================
// On the desktop: what the page repaints while it shows.

class ShownWelcomeTest : public WelcomeTest
{
protected:
    // The page leaves the desktop before the base class destroys it.
    void TearDown() override
    {
        if (view != nullptr)
            view->removeFromDesktop();

        WelcomeTest::TearDown();
    }

    WelcomeView& show (int width = 1440, int height = 900)
    {
        auto& page = make (width, height);
        // Hidden while it gets its window, so that it begins to show at setVisible (true), already
        // on the desktop. The watcher is set last, which keeps the repaints of opening out of the
        // record.
        page.setVisible (false);
        page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        page.setVisible (true);
        page.setRepaintWatcher ([this] (juce::Rectangle<int> area) { repaints.push_back (area); });
        return page;
    }

    std::vector<juce::Rectangle<int>> repaints;
};

TEST_F (ShownWelcomeTest, levelUpdatesRepaintOnlyTheMeterStripGrownByFourPixels)
{
    ORVEL_REQUIRE_DISPLAY();
    auto& page = show();
    ASSERT_TRUE (page.isShowing());
    const float levels[] = { 0.5f, 0.1f, 0.0f };

    page.setInputLevels (levels, 3);
    page.setInputLevels (levels, 3);
    ASSERT_EQ (repaints.size(), 2u);

    for (const auto& area : repaints)
        EXPECT_EQ (area, page.getLayout().meterStrip.expanded (4));

    // A hidden page takes the levels without painting.
    page.setVisible (false);
    // Cleared after hiding, so that a repaint caused by the hiding itself is not counted.
    repaints.clear();
    page.setInputLevels (levels, 3);
    EXPECT_TRUE (repaints.empty());
}

TEST_F (ShownWelcomeTest, theTimerPaintsNothingOnceIdleAndStopsWhenHidden)
{
    ORVEL_REQUIRE_DISPLAY();
    auto& page = show();
    ASSERT_TRUE (page.isTimerRunning());

    // During the entrance every tick repaints and moves the glow.
    clock.monotonic += 100.0;
    // 100 ms is well inside the 0.7 s of the entrance. The tick is called by hand, as the test
    // does not run the message loop that would deliver it.
    page.timerCallback();
    EXPECT_EQ (repaints.size(), 1u);

    // Entrance over and the mouse still for 90 s: ticks paint nothing.
    clock.monotonic += 91000.0;
    repaints.clear();
    page.timerCallback();
    page.timerCallback();
    EXPECT_TRUE (repaints.empty());
    // Being idle only stops the painting; the timer has to go on so that a tick after a later
    // mouse move can paint again.
    EXPECT_TRUE (page.isTimerRunning());

    // A move over a child wakes it again.
    page.mouseMove (mouseAt (page, page.getOpenPill().getBounds().getCentre(), false, &page.getOpenPill()));
    page.timerCallback();
    EXPECT_EQ (repaints.size(), 1u);

    page.setVisible (false);
    EXPECT_FALSE (page.isTimerRunning());
}

TEST_F (ShownWelcomeTest, aHoveredTileEasesUpUnderTheTimerAndTheIdleWaitsForIt)
{
    ORVEL_REQUIRE_DISPLAY();
    ScopedTempFolder folder;
    auto& page = show();
    page.setRecentSessions ({ makeFile (folder, "Sunday.orvelrack").getFullPathName() });
    const auto tile = page.getLayout().tiles[0];

    // The mouse came to the tile long ago: the tile still eases up before the page goes idle.
    page.mouseMove (mouseAt (page, tile.getCentre()));
    clock.monotonic += 91000.0;
    repaints.clear();
    int ticks = 0;

    // Each round is one tick, and the loop ends once a tick paints nothing. The limit of 100 turns
    // a lift that does not settle into a failure instead of an endless loop.
    while (ticks < 100)
    {
        const auto before = repaints.size();
        page.timerCallback();

        if (repaints.size() == before)
            break;

        ++ticks;
    }

    EXPECT_GT (ticks, 3) << "the lift eased in steps";
    EXPECT_LT (ticks, 100) << "the lift reached its place and the page went idle";
}

TEST_F (ShownWelcomeTest, underReducedMotionNoTimerRunsAndTheEntranceIsOverAtOnce)
{
    ORVEL_REQUIRE_DISPLAY();
    // Set before the page is shown, because showing is what starts the entrance and the timer.
    setReducedMotion (true);
    auto& page = show();
    EXPECT_FALSE (page.isTimerRunning());
    EXPECT_EQ (page.getContinuePill().getAlpha(), 1.0f);
    EXPECT_TRUE (page.getContinuePill().getTransform().isIdentity());

    // Motion allowed, the pills start faint and low; switched off meanwhile, the next tick ends it all.
    setReducedMotion (false);
    // Hiding and showing again restarts the entrance; the clock has not moved, so the alpha is
    // exactly 0.
    page.setVisible (false);
    page.setVisible (true);
    EXPECT_TRUE (page.isTimerRunning());
    EXPECT_EQ (page.getContinuePill().getAlpha(), 0.0f);
    EXPECT_FALSE (page.getContinuePill().getTransform().isIdentity());

    // The pill is still at alpha 0 here, so the tick itself has to bring it to its end state.
    setReducedMotion (true);
    page.timerCallback();
    EXPECT_FALSE (page.isTimerRunning());
    EXPECT_EQ (page.getContinuePill().getAlpha(), 1.0f);
    EXPECT_TRUE (page.getContinuePill().getTransform().isIdentity());
}

TEST_F (WelcomeTest, anotherSkinRecoloursThePickersAndTheBackdrop)
{
    auto& page = make (400, 300);
    page.setVisible (true);
    const auto before = renderComponent (page);
    // Read before the change of skin, because applySkin alters the SkinPalette colours that the
    // later checks use.
    const auto darkPanel = page.getDevicePicker().findColour (juce::ComboBox::backgroundColourId);

    orvelui::applySkin (1, *lookAndFeel, { &page });
    EXPECT_EQ (page.getDevicePicker().findColour (juce::ComboBox::backgroundColourId), orvelui::SkinPalette::bgControl);
    EXPECT_EQ (page.getRatePicker().findColour (juce::ComboBox::arrowColourId), orvelui::SkinPalette::accent);
    // Makes sure the two skins differ in this colour; otherwise the device picker's check above
    // would hold without any recolouring.
    EXPECT_NE (orvelui::SkinPalette::bgControl, darkPanel);

    // The backdrop's corner is the darkest colour of the new skin, not the old one.
    const auto after = renderComponent (page);
    // Row 299 is the last of 300, so this is the bottom left corner.
    EXPECT_NE (after.getPixelAt (1, 299), before.getPixelAt (1, 299));
}
} // namespace
} // namespace tarvik::test
