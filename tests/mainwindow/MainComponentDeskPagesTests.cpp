// The desk pages of the main window: the page results, which desk the audio
// device is, the desk network page and guide dialogs, and the strips named
// and matched from the desk.
#include "engine/AudioEngine.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "routing/EngineRouting.h"
#include "setup/DeskGuideView.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Used for the kit's inputs and its outputs alike, so a page whose desk is the current audio
// device is expected to report 16 channels, and a page for another desk 0.
constexpr int deviceChannels = 16;
const juce::String wingUsbKey = "ALSA|Behringer WING";
const juce::String danteKey = "ASIO|Dante Virtual Soundcard";

/** A network where no desk answers and nothing is sent. */
WingPanel::Network quietNetwork()
{
    WingPanel::Network network;
    // Replaces the search alone, which ends at once with an empty list; the other members of the
    // network keep their defaults.
    network.discover = [] (const remote::Desk&, int, const juce::String&) { return std::vector<remote::DeskFound>(); };
    return network;
}

// Each test drives a real main component on the kit's engine and settings. Dialogs it opens are
// recorded in one list, because either the window or the test may be the one to delete them.
struct MainComponentDeskPages : testing::Test
{
    MainComponentDeskPages()
    {
        component = kit.make();
        // Must come before the first page is opened, so that the page's search uses this network.
        // A test that needs another search sets its own over it, also before opening a page.
        component->desks().setDeskNetwork (quietNetwork());
    }

    ~MainComponentDeskPages() override
    {
        // A dialog that was closed, or went with the window, has already turned its safe pointer
        // null, and deleting null does nothing. What is left is deleted here while the kit and any
        // remaining component still exist, since members are destroyed after this body.
        for (auto& d : dialogs)
            delete d.getComponent();
    }

    juce::StringArray actions() const
    {
        juce::StringArray labels;
        for (auto* b : component->views().banner.getActionButtons())
            labels.add (b->getButtonText());
        return labels;
    }

    // The index is 0-based and not range checked. The channel belongs to the kit's engine, so the
    // reference stays valid after the component is reset.
    EngineChannel& channel (int i) { return *kit.engine.channels.getUnchecked (i); }

    /** A page opened through the main component, closed with the test. */
    WingPanel* openPage (int page, juce::String& family)
    {
        // The family goes in by reference: an empty one comes back filled with the desk the page
        // chose, so callers must pass a variable they can read afterwards.
        auto* dialog = component->desks().showDeskNetworkPage (page, family);
        // Recorded even when null, so dialogs.back() refers to the latest opening whatever its
        // outcome.
        dialogs.emplace_back (dialog);
        // Null stands both for no dialog and for a dialog with other content, so tests assert on
        // the result before they use the panel.
        return dialog != nullptr ? dynamic_cast<WingPanel*> (dialog->getContentComponent()) : nullptr;
    }

    // Declared before the component so that it is destroyed after it: the component works on the
    // kit's engine and settings to its end.
    test::MainComponentKit kit { deviceChannels, deviceChannels };
    std::unique_ptr<MainComponent> component;
    std::vector<juce::Component::SafePointer<juce::DialogWindow>> dialogs;
};

TEST_F (MainComponentDeskPages, aPageResultStoresWhatItsTitleSaysTheDeskNowDoes)
{
    struct Case
    {
        const char* title;
        bool ok;
        const char* stored; // nullptr: the key stays as it was
    };

    // The title decides what is stored: "restored" and "desk only" empty the key, "set up" and
    // "through" write 1, and any other title, a failure included, leaves the key alone.
    for (const auto& c : { Case { "WING restored", true, "" },
                           Case { "WING set up", true, "1" },
                           Case { "X32: through Orvel Rack", true, "1" },
                           Case { "WING: desk only", true, "" },
                           Case { "Names copied from the WING", true, nullptr },
                           Case { "Couldn't read the WING", false, nullptr } })
    {
        // Reset in every round to a value no result writes, so an untouched key can't be mistaken
        // for what an earlier case stored.
        kit.settings->setValue ("remote.deskThrough", "before");
        component->desks().onDeskPanelResult (c.title, "what happened", c.ok);

        EXPECT_EQ (kit.settings->getValue ("remote.deskThrough"), c.stored != nullptr ? c.stored : "before") << c.title;
        if (c.stored != nullptr && juce::String (c.stored).isEmpty())
        {
            // The default given is true, so a false answer has to come from the stored empty value
            // and not from a missing key.
            EXPECT_FALSE (kit.settings->getBoolValue ("remote.deskThrough", true)) << "an empty value reads as off";
        }

        const auto& banner = component->views().banner;
        EXPECT_EQ (banner.getHeadline(), c.title);
        EXPECT_EQ (banner.getDetail(), "what happened");
        EXPECT_EQ (banner.getTone(), c.ok ? RouteBanner::good : RouteBanner::problem) << c.title;
        // Good and failed results stay up equally long; the tone is what tells them apart.
        EXPECT_EQ (banner.getCountdownMs(), 12000);
        EXPECT_TRUE (actions().isEmpty());
    }
}

TEST_F (MainComponentDeskPages, theDeskOnTheAudioDeviceAndTheFamilyAPageSpeaksTo)
{
    struct Case
    {
        const char* key;
        const char* storedFamily;
        bool wing, wingCard, x32;
        const char* current;
    };

    // A device that is itself a desk wins over the stored family: X-USB with "WING" stored gives
    // "X32". A network sound card turns a stored "WING" into "WING card" but leaves "X32" as it
    // is. Any other device, or an empty key, gives the stored family back unchanged.
    for (const auto& c : { Case { "ALSA|Behringer WING", "X32", true, false, false, "WING" },
                           Case { "ALSA|X-USB", "WING", false, false, true, "X32" },
                           Case { "ALSA|Midas M32", "WING", false, false, true, "X32" },
                           Case { "ASIO|Dante Virtual Soundcard", "WING", false, true, false, "WING card" },
                           Case { "ASIO|Dante Virtual Soundcard", "X32", false, true, false, "X32" },
                           Case { "ASIO|Waves SoundGrid", "WING", false, true, false, "WING card" },
                           Case { "ASIO|Waves SoundGrid", "WING card", false, true, false, "WING card" },
                           Case { "ALSA|Focusrite Scarlett 18i20", "X32", false, false, false, "X32" },
                           Case { "ALSA|Focusrite Scarlett 18i20", "WING card", false, false, false, "WING card" },
                           Case { "", "WING", false, false, false, "WING" } })
    {
        component->devices().setCurrentDeviceKey (c.key);
        kit.settings->setValue ("remote.family", c.storedFamily);
        const auto what = juce::String (c.key) + " with " + c.storedFamily;

        EXPECT_EQ (component->desks().isDeskOnAudioDevice ("WING"), c.wing) << what;
        EXPECT_EQ (component->desks().isDeskOnAudioDevice ("WING card"), c.wingCard) << what;
        EXPECT_EQ (component->desks().isDeskOnAudioDevice ("X32"), c.x32) << what;
        EXPECT_EQ (component->desks().currentDeskFamily(), c.current) << what;
    }
}

TEST_F (MainComponentDeskPages, aDeskPageHearsTheDeviceChannelsOnlyWhenTheDeviceIsThatDesksLink)
{
    struct Case
    {
        const char* key;
        const char* family;
        int channels;
        const char* title;
    };

    // The first two rows share one device: over Dante a "WING" page hears 0 channels, while a
    // "WING card" page hears all 16. Both are titled "WING", so the title doesn't tell which
    // family a page has.
    for (const auto& c : { Case { "ASIO|Dante Virtual Soundcard", "WING", 0, "WING" },
                           Case { "ASIO|Dante Virtual Soundcard", "WING card", deviceChannels, "WING" },
                           Case { "ALSA|Behringer WING", "WING", deviceChannels, "WING" },
                           Case { "ALSA|Behringer WING", "X32", 0, "X32 / M32" },
                           Case { "ALSA|Midas M32", "X32", deviceChannels, "X32 / M32" } })
    {
        component->devices().setCurrentDeviceKey (c.key);
        juce::String family (c.family);
        auto* panel = openPage (0, family);
        ASSERT_NE (panel, nullptr);

        EXPECT_EQ (panel->appChannels, c.channels) << c.key << " " << c.family;
        EXPECT_EQ (dialogs.back()->getName(), c.title);
        EXPECT_FALSE (dialogs.back()->isResizable());
        // The family asked for is kept as it was given, "WING card" included, even where the
        // device belongs to another desk.
        EXPECT_EQ (component->desks().getDeskFamilyOfPages(), c.family);
    }
}

TEST_F (MainComponentDeskPages, anEmptyFamilyIsFilledInPlaceAndThePageStartsWhereItWasAsked)
{
    component->devices().setCurrentDeviceKey ("ALSA|Midas M32");

    // The page numbers run 0 network, 1 mirror, 2 push, 3 names. Network is opened last, so a
    // start page that stuck at the default would already have failed in the first three rounds.
    for (const auto& [page, expected] : { std::pair { 1, WingPanel::Page::mirror }, std::pair { 2, WingPanel::Page::push },
                                          std::pair { 3, WingPanel::Page::names }, std::pair { 0, WingPanel::Page::network } })
    {
        // Declared inside the loop so that each round starts empty; outside it, the "X32" filled
        // in by the first round would be passed to the next.
        juce::String family;
        auto* panel = openPage (page, family);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (family, "X32");
        EXPECT_EQ (panel->page, expected);
        EXPECT_EQ (panel->getDesk().getKey(), "x32");
    }
}

TEST_F (MainComponentDeskPages, thePageCallbacksReachTheWindowAndDoNothingOnceItIsGone)
{
    component->devices().setCurrentDeviceKey (wingUsbKey);
    auto& first = channel (0);
    first.deskChannel.store (7);
    // Stored 0-based: direct out 0 is the first output, which the panel must report as 1.
    first.directOut.store (0);
    first.name = "Kick";

    juce::String family ("WING");
    auto* panel = openPage (0, family);
    ASSERT_NE (panel, nullptr);

    const auto strips = panel->getAppStrips();
    ASSERT_EQ (strips.size(), 1u);
    EXPECT_EQ (strips[0].deskChannel, 7);
    EXPECT_EQ (strips[0].input, 1) << "1-based at the panel";
    EXPECT_EQ (strips[0].output, 1);

    panel->onResult ("WING set up", "8 channels go through Orvel Rack", true);
    EXPECT_EQ (component->views().banner.getHeadline(), "WING set up");

    // Closing is finished through the message loop, so the dialog is waited for and not expected
    // gone when the call returns.
    panel->onClose();
    EXPECT_TRUE (test::pumpUntil ([&] { return dialogs.back() == nullptr; })) << "Close ends the dialog, which deletes it";

    // Callbacks a page still holds once the window is gone do nothing.
    panel = openPage (0, family);
    ASSERT_NE (panel, nullptr);
    // These are copies of the callbacks, because the reset below deletes the panel that holds the
    // originals.
    const auto getAppStrips = panel->getAppStrips;
    const auto onResult = panel->onResult;
    const auto onNameStrips = panel->onNameStrips;
    const auto onMatchStrips = panel->onMatchStrips;
    component.reset();
    // Checked without pumping messages: the dialog has to be gone by the time the component's
    // destructor returns.
    EXPECT_EQ (dialogs.back(), nullptr) << "the window takes its desk pages along";
    EXPECT_TRUE (getAppStrips().empty());
    onResult ("WING restored", "", true);
    onNameStrips ({ { 1, "Snare" } });
    onMatchStrips ({ { 1, "Snare", 1, false, 1, false } });
    // The channel lives in the kit's engine and outlasts the window, so it can still show whether
    // a late callback renamed it.
    EXPECT_EQ (first.name, "Kick");
}

TEST_F (MainComponentDeskPages, closingTheWindowClosesItsDeskPagesAndGuides)
{
    // A search that takes its time: the page's job still runs at the close.
    auto searched = std::make_shared<std::atomic<bool>> (false);
    WingPanel::Network slow;
    // The flag is set after the sleep, so it reads true only if the search ran to its end. It is
    // atomic because the search runs off the test's thread, and shared so that the job holds its
    // own reference to it.
    slow.discover = [searched] (const remote::Desk&, int, const juce::String&) {
        juce::Thread::sleep (400);
        searched->store (true);
        return std::vector<remote::DeskFound>();
    };
    component->desks().setDeskNetwork (slow);
    component->devices().setCurrentDeviceKey (wingUsbKey);
    juce::String family ("WING");
    openPage (0, family);
    // Goes into the same list as the page, which makes index 0 the page and index 1 the guide in
    // the checks after the reset.
    dialogs.emplace_back (component->desks().showDeskGuide());
    ASSERT_EQ (dialogs.size(), 2u);
    ASSERT_NE (dialogs[1], nullptr);

    component.reset();
    EXPECT_EQ (dialogs[0], nullptr);
    EXPECT_EQ (dialogs[1], nullptr);
    EXPECT_TRUE (searched->load()) << "a page's job is waited for, never cut off";
    EXPECT_EQ (WingPanel::Job::countAdopted(), 0);
}

TEST_F (MainComponentDeskPages, theGuideNoteFollowsTheDeviceAndAnUnknownDeviceIsGuidedByItsName)
{
    struct Case
    {
        const char* key;
        int inputs, outputs;
        const char* title;
        const char* noteStart;
    };

    // The guide needs both directions: 8 inputs with no outputs, or 16 outputs with no inputs,
    // gives the "Choose the desk" note. A device that is no known desk is titled with the part of
    // its key after the bar, without "the".
    for (const auto& c : { Case { "ALSA|Midas M32", 32, 32, "Set up the Midas M32", "Orvel Rack's side is done: channel N comes in on input N and goes back on output N (1 to 32)" },
                           Case { "ALSA|Midas M32", 8, 0, "Set up the Midas M32", "Choose the desk in Audio settings first." },
                           Case { "ALSA|Stage Rack 3000", 16, 16, "Set up Stage Rack 3000", "Orvel Rack's side is done" },
                           Case { "ALSA|Stage Rack 3000", 0, 16, "Set up Stage Rack 3000", "Choose the desk in Audio settings first." } })
    {
        // The counts have to be in the engine before the guide is opened, since its note depends
        // on them, as in "1 to 32" for the first row.
        kit.engine.prepare (48000.0, 256, c.inputs, c.outputs);
        component->devices().setCurrentDeviceKey (c.key);

        auto* dialog = component->desks().showDeskGuide();
        dialogs.emplace_back (dialog);
        ASSERT_NE (dialog, nullptr);
        auto* view = dynamic_cast<DeskGuideView*> (dialog->getContentComponent());
        ASSERT_NE (view, nullptr);

        EXPECT_EQ (dialog->getName(), "Desk setup");
        EXPECT_TRUE (dialog->isResizable());
        EXPECT_EQ (view->getGuide().title, c.title) << c.key;
        EXPECT_TRUE (view->getBody().getNote().startsWith (c.noteStart)) << view->getBody().getNote();

        view->getDoneButton().triggerClick();
        EXPECT_TRUE (test::pumpUntil ([&] { return dialogs.back() == nullptr; })) << "Done closes the guide";
    }
}

TEST_F (MainComponentDeskPages, namingRefusedOffTheDeskChangesNoNameAndOffersTheAudioSettings)
{
    component->devices().setCurrentDeviceKey ("ALSA|Focusrite Scarlett 18i20");
    juce::String family ("WING");
    // The opened page sets the family that the naming call is judged by. The audio interface is no
    // WING, so the names are refused.
    openPage (3, family);
    channel (0).name = "Kick";

    component->desks().nameStripsFromDesk ({ { 1, "Lead vox" } });

    EXPECT_EQ (channel (0).name, "Kick");
    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "Choose the desk in Audio settings");
    EXPECT_EQ (banner.getTone(), RouteBanner::problem);
    // A countdown of 0 keeps the banner up until it is closed or replaced, unlike the timed
    // banners of a success.
    EXPECT_EQ (banner.getCountdownMs(), 0);
    EXPECT_EQ (actions(), juce::StringArray ("Audio settings"));
}

TEST_F (MainComponentDeskPages, stripsAreNamedAfterWhatTheyHearFromTheDeskWithCleanNames)
{
    component->devices().setCurrentDeviceKey (wingUsbKey);
    juce::String family ("WING");
    openPage (3, family);

    juce::String error;
    // With 12 channels there is no channel 14 to hear input 14, which leaves channel 2 as its one
    // listener once it is moved there.
    kit.engine.mixer().setChannelCount (12);
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (4, true, error)) << error; // inputs 5-6
    channel (2).input.store (13);                                         // hears input 14, not 3
    channel (7).name = "Spare";
    component->rebuildStrips();

    // Names are looked up by the input a strip hears, counted from 1. Input 1 reaches channel 0,
    // input 6 the right side of the pair at channel 4, and input 14 channel 2. Input 3 lost its
    // listener when channel 2 moved, and input 8's name is empty once cleaned, so 3 strips are
    // named.
    component->desks().nameStripsFromDesk ({ { 1, "Kick R" },
                                     { 6, "Vox R" },
                                     { 14, juce::String ("Sn\tare") + juce::String::charToString (1) + "  " },
                                     { 3, "heard by nobody" },
                                     { 8, " \x02 " } });

    EXPECT_EQ (channel (0).name, "Kick R") << "a mono strip keeps its R";
    EXPECT_EQ (channel (4).name, "Vox") << "a pair named from its right input drops the R";
    EXPECT_EQ (channel (2).name, "Snare") << "the name arrives without its control characters";
    EXPECT_EQ (channel (7).name, "Spare") << "a name that is nothing once cleaned leaves the strip's own";
    EXPECT_EQ (component->views().stripArea.findChannelStrip (4)->getNameLabel().getText(), "Vox")
        << "the strip shows its new name";

    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "Named 3 strips from the desk");
    EXPECT_EQ (banner.getTone(), RouteBanner::good);
    EXPECT_EQ (banner.getCountdownMs(), 15000);
    EXPECT_EQ (actions(), juce::StringArray ("Colour them by name"));

    // An empty list is not refused as long as the device is the desk; it is reported as 0 strips
    // named.
    component->desks().nameStripsFromDesk ({});
    EXPECT_EQ (component->views().banner.getHeadline(), "Named 0 strips from the desk");
}

/** The routing fields Undo must give back, as one comparable text per channel. */
juce::StringArray routingFingerprint (const AudioEngine& engine)
{
    const auto state = captureRoutingState (engine);
    juce::StringArray rows;
    rows.add ("count " + juce::String (state.channelCount) + " in use " + juce::String (state.channelsInUse));

    // Covers every routing channel and not just those in use, so a change left behind in an unused
    // channel shows up as well.
    for (int i = 0; i < routing::numChannels; ++i)
    {
        const auto& c = state.channels[(size_t) i];
        rows.add (juce::String (i) + " " + c.name + " st" + juce::String ((int) c.stereo) + " hid" + juce::String ((int) c.hidden)
                  + " in" + juce::String (c.input) + " no" + juce::String ((int) c.noInput) + " main" + juce::String ((int) c.toMain)
                  + " dout" + juce::String (c.directOut) + " pre" + juce::String ((int) c.directOutPre)
                  + " w" + juce::String (c.outWidth) + " desk" + juce::String (c.deskChannel));
    }

    rows.add ("main " + juce::String (state.main.outLeft) + " " + juce::String (state.main.outRight) + " " + juce::String (state.main.input));
    return rows;
}

TEST_F (MainComponentDeskPages, undoAfterMatchingGivesBackTheWholeRouting)
{
    component->devices().setCurrentDeviceKey (wingUsbKey);
    juce::String family ("WING");
    openPage (1, family);

    // A mix of our own: named strips, a pair, a forced output width, chosen
    // inputs and direct outs, and Main out on 1-2.
    juce::String error;
    kit.engine.mixer().setChannelCount (6);
    // Pairs channels 2 and 3, so channel 3 has no strip of its own; the strip list at the end of
    // the test depends on this.
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (2, true, error)) << error;
    kit.engine.mixer().setOutputWidth (0, 2);
    for (int i = 0; i < 6; ++i)
        channel (i).name = "Own " + juce::String (i);
    channel (1).input.store (11);
    channel (5).directOut.store (9);
    channel (5).directOutPre.store (true);
    kit.engine.main.outLeft.store (0);
    kit.engine.main.outRight.store (1);
    component->rebuildStrips();
    // Taken after the last change of our own, so that the match is all that lies between this text
    // and the next one.
    const auto before = routingFingerprint (kit.engine);

    // The desk's channels: a mono kick, a stereo keys pair, and a channel
    // whose input this device lacks (a note: the banner stays with Undo).
    component->desks().matchDesk ({ { 1, "Kick", 1, false, 1, false },
                            { 3, "Keys", 3, true, 3, true },
                            { 9, "Far", 40, false, 5, false } });

    // Proves that the match changed something; without it, an Undo that did nothing could pass the
    // comparison below.
    ASSERT_NE (routingFingerprint (kit.engine), before);
    EXPECT_EQ (channel (0).name, "Kick");
    // Matched strips are packed in the order given, not placed by desk channel: the keys are desk
    // channel 3 but follow the kick at channel 1.
    EXPECT_TRUE (channel (1).stereo.load()) << "the keys pair";
    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "Orvel Rack matches the desk");
    // "Far" counts as returning because its output 5 exists, although its input 40 is beyond the
    // device's 16. That missing input alone turns the banner into a problem that stays up.
    EXPECT_TRUE (banner.getDetail().startsWith ("3 strips match the desk: 3 return to it.  Far: input 40")) << banner.getDetail();
    EXPECT_EQ (banner.getTone(), RouteBanner::problem);
    EXPECT_EQ (banner.getCountdownMs(), 0);
    ASSERT_EQ (actions(), juce::StringArray ("Undo"));

    banner.getActionButtons()[0]->triggerClick();
    ASSERT_TRUE (test::pumpUntil ([&] { return routingFingerprint (kit.engine) == before; }, 2000));
    EXPECT_EQ (routingFingerprint (kit.engine), before);
    EXPECT_EQ (component->views().stripArea.getStripChannels(), juce::Array<int> ({ 0, 1, 2, 4, 5 })) << "the strips follow the old pairs";
}

TEST_F (MainComponentDeskPages, aCleanMatchIsGoodForFifteenSecondsAndRefusedOffTheDesk)
{
    component->devices().setCurrentDeviceKey (wingUsbKey);
    juce::String family ("WING");
    openPage (1, family);

    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "c" of "ck" would become part of the character code.
    component->desks().matchDesk ({ { 1, juce::String ("Ki\x01" "ck\t"), 1, false, 1, false } });
    EXPECT_EQ (channel (0).name, "Kick") << "matched names arrive clean";
    EXPECT_EQ (component->views().banner.getTone(), RouteBanner::good);
    EXPECT_EQ (component->views().banner.getCountdownMs(), 15000);
    EXPECT_EQ (actions(), juce::StringArray ("Undo"));

    component->devices().setCurrentDeviceKey (danteKey); // a WING page, but the device is no WING over USB
    // Taken after the device change, so the refused match is the one step between the two texts.
    const auto before = routingFingerprint (kit.engine);
    component->desks().matchDesk ({ { 2, "Snare", 2, false, 2, false } });
    EXPECT_EQ (routingFingerprint (kit.engine), before) << "nothing changes";
    EXPECT_EQ (component->views().banner.getHeadline(), "Choose the desk in Audio settings");
    EXPECT_EQ (actions(), juce::StringArray ("Audio settings"));
}
} // namespace
} // namespace tarvik
