// The running-order list: fade texts, the scene menu and its results, the
// store and update buttons, renaming, the rows as drawn, and results that
// arrive after the panel has gone.
#include "show/SceneListPanel.h"

#include "show/SceneColours.h"

#include "kit/SceneTestKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"
#include "ui/LookAndFeel.h"
#include "ui/Skins.h"
#include "views/ViewTestHelpers.h"

#include <map>

namespace tarvik
{
namespace
{
// Works the running-order list through the calls its controls lead to: menus are built and their
// result ids applied without being opened, buttons are clicked, and single rows are painted into
// images. The scenes belong to the fixture; the panel changes them and is refreshed through
// scenes.onChange. Answers that come later, such as a new name, are held in a function and called
// by the test, even after the panel has been destroyed. Fades advance only when a test sets nowMs
// and then calls scenes.timerCallback().
constexpr juce::uint32 accentDesign = scenecolours::accent;
constexpr juce::uint32 greenDesign = scenecolours::green;
constexpr juce::uint32 currentRowDesign = scenecolours::currentRow;
constexpr juce::uint32 rowDesign = scenecolours::row;

TEST (SceneFadeText, cutOneDecimalBelowTenAndThePlainNumberFromTen)
{
    // Zero and negative times both read as a cut. Below ten the decimal stays even when it is zero
    // (2.0), while from ten on it appears only when needed (10, but 12.5).
    const std::pair<double, const char*> cases[] = {
        { 0.0, "Cut" }, { -1.0, "Cut" }, { 0.5, "0.5 s fade" }, { 2.0, "2.0 s fade" },
        { 7.5, "7.5 s fade" }, { 10.0, "10 s fade" }, { 12.5, "12.5 s fade" }, { 30.0, "30 s fade" },
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (sceneFadeText (seconds), text) << seconds;
}

class SceneListTest : public test::SceneViewTest
{
protected:
    SceneListTest()
    {
        panel = std::make_unique<SceneListPanel> (scenes);
        scenes.onChange = [this] {
            // A test may destroy the panel and go on changing the scenes, so the callback has to
            // cope with a null pointer.
            if (panel != nullptr)
                panel->refresh();
        };
    }

    ~SceneListTest() override
    {
        scenes.onChange = nullptr;
        panel.reset();
    }

    /** Every item of the menu, sub-menus included, by id. */
    static std::map<int, juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::map<int, juce::PopupMenu::Item> items;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();
            // Items without an id would overwrite one another under key 0, so they get negative
            // keys taken from the map's size. With 4 items already stored the key is -5, and as
            // the map grows with each insertion no key repeats.
            items[item.itemID != 0 ? item.itemID : -(int) items.size() - 1] = item;
        }

        return items;
    }

    /** One row drawn as the list draws it. */
    juce::Image row (int index, bool selected = false)
    {
        // The image takes the list's visible row width, so columns measured from the right edge
        // fall where the list itself puts them.
        juce::Image image (juce::Image::ARGB, panel->getList().getVisibleRowWidth(), SceneListPanel::rowHeight, true);
        juce::Graphics g (image);
        panel->paintListBoxItem (index, g, image.getWidth(), image.getHeight(), selected);
        return image;
    }

    std::unique_ptr<SceneListPanel> panel;
};

TEST_F (SceneListTest, theMenuTicksTheFadeAndThePluginFlagAndKeepsMovesInsideTheList)
{
    storeScenes ({ "Intro", "Sermon", "Outro" });
    scenes.getScene (0)->fade = 2.0;
    // 7.5 s matches none of the preset fade times, while the 2.0 s of the first scene does.
    scenes.getScene (2)->fade = 7.5;
    scenes.setRecallPlugins (2, false);

    auto first = itemsOf (panel->buildSceneMenu (0));
    EXPECT_EQ (first[1].text, "Recall now");
    EXPECT_EQ (first[2].text, "Update with the current mix");
    EXPECT_EQ (first[3].text, "Rename...");
    EXPECT_EQ (first[7].text, "Delete scene");
    EXPECT_FALSE (first[5].isEnabled) << "Move up on the first row";
    EXPECT_TRUE (first[6].isEnabled);
    EXPECT_TRUE (first[4].isTicked);
    EXPECT_TRUE (first[103].isTicked) << "2.0 s";

    // Ids 100 to 106 are the fade presets: 100 is a cut, 103 is 2 s, 104 is 3 s and 106 is 10 s. A
    // scene's fade ticks the preset equal to it and no other.
    for (int id = 100; id <= 106; ++id)
        EXPECT_EQ (first[id].isTicked, id == 103) << id;

    EXPECT_EQ (first[106].text, "10 s fade");

    auto last = itemsOf (panel->buildSceneMenu (2));
    EXPECT_TRUE (last[5].isEnabled);
    EXPECT_FALSE (last[6].isEnabled) << "Move down on the last row";
    EXPECT_FALSE (last[4].isTicked);

    for (int id = 100; id <= 106; ++id)
        EXPECT_FALSE (last[id].isTicked) << "7.5 s ticks nothing: " << id;

    bool header = false, fadeMenu = false;
    // The section header and the fade sub-menu are looked for by their text, as itemsOf may have
    // given them made-up keys.
    for (const auto& [id, item] : last)
    {
        header = header || (item.isSectionHeader && item.text == "Outro");
        fadeMenu = fadeMenu || (item.subMenu != nullptr && item.text == "Fade time: 7.5 s fade");
    }
    EXPECT_TRUE (header);
    EXPECT_TRUE (fadeMenu);

    // Index 3 is one past the last of three scenes, the first row that has no scene.
    EXPECT_EQ (panel->buildSceneMenu (3).getNumItems(), 0) << "no menu for a row that is no scene";
}

TEST_F (SceneListTest, eachMenuResultActsOnTheRowCheckedAgainstTheListAsItIsThen)
{
    test::ScopedUsageCounts usage;
    storeScenes ({ "A", "B", "C", "D" });

    // The arguments are the row and then the menu id, where 1 recalls, 2 updates, 4 toggles the
    // plugin flag, 5 and 6 move up and down, and 7 deletes.
    panel->applyMenuResult (1, 1);
    EXPECT_EQ (scenes.getCurrentIndex(), 1);
    EXPECT_EQ (usage.count ("scene_recall"), 1);

    // Row 1 is current at this point, so the update has to move the current index as well as store
    // the mix.
    panel->applyMenuResult (3, 2);
    EXPECT_EQ (scenes.getCurrentIndex(), 3) << "update makes the row current";

    panel->applyMenuResult (0, 104);
    EXPECT_DOUBLE_EQ (scenes.getScene (0)->fade, 3.0);
    panel->applyMenuResult (0, 100);
    EXPECT_DOUBLE_EQ (scenes.getScene (0)->fade, 0.0);

    panel->applyMenuResult (0, 4);
    EXPECT_FALSE (scenes.getScene (0)->recallPlugins);
    panel->applyMenuResult (0, 4);
    EXPECT_TRUE (scenes.getScene (0)->recallPlugins);

    // D moves up from row 3, turning A B C D into A B D C. It was current, so the index follows it
    // to 2; otherwise C would become current without a recall.
    panel->applyMenuResult (3, 5);
    EXPECT_EQ (scenes.getScene (2)->name, "D");
    EXPECT_EQ (scenes.getCurrentIndex(), 2) << "the current scene moves with its row";
    // Moving row 0 down gives B A D C.
    panel->applyMenuResult (0, 6);
    EXPECT_EQ (scenes.getScene (1)->name, "A");

    // The second call takes the row that slid into place 0: first B goes, then A, leaving D and C.
    panel->applyMenuResult (0, 7);
    panel->applyMenuResult (0, 7);
    EXPECT_EQ (scenes.getNumScenes(), 2);

    const auto names = [this] { return scenes.getScene (0)->name + scenes.getScene (1)->name; };
    // The joined names are "DC", so an unwanted move or rename would show even with the count
    // unchanged.
    const auto before = names();
    // With two scenes left, rows 3 and 2 are past the end, as when scenes are deleted while a menu
    // is open. Result 0 is what a dismissed menu returns, and 99 is no item's id.
    panel->applyMenuResult (3, 7);
    panel->applyMenuResult (3, 1);
    panel->applyMenuResult (2, 5);
    panel->applyMenuResult (0, 0);
    panel->applyMenuResult (0, 99);
    EXPECT_EQ (scenes.getNumScenes(), 2) << "a result for a row that is gone does nothing";
    EXPECT_EQ (names(), before);
}

TEST_F (SceneListTest, theFirstStoreShowsTheListWithRow01NowAndEnablesUpdate)
{
    EXPECT_FALSE (panel->getList().isVisible());
    EXPECT_FALSE (panel->getUpdateButton().isEnabled());
    EXPECT_TRUE ((bool) panel->getStoreButton().getProperties()["primary"]);

    // The empty state: three lines in the panel colour where the list would be.
    auto image = test::renderComponent (*panel);
    // The list is hidden but keeps its bounds, which tell where the empty-state text has to be.
    const auto listArea = panel->getList().getBounds();
    EXPECT_TRUE (test::pixelIs (image, listArea.getX() + 4, listArea.getCentreY(), orvelui::shown (0xff0b0b0a), 2));
    EXPECT_GT (test::countPixels (image, listArea.reduced (20), orvelui::shown (0xffa9a296), 40), 40);

    test::clickAt (panel->getStoreButton(), { 5, 5 });
    ASSERT_EQ (scenes.getNumScenes(), 1);
    EXPECT_EQ (scenes.getScene (0)->name, "Scene 1");
    EXPECT_TRUE (panel->getList().isVisible());
    EXPECT_TRUE (panel->getUpdateButton().isEnabled());

    const auto drawn = row (0);
    EXPECT_TRUE (test::pixelIs (drawn, 5, 23, orvelui::shown (accentDesign), 3)) << "the current row's accent bar";
    EXPECT_TRUE (test::pixelIs (drawn, 40, 23, orvelui::shown (currentRowDesign), 3));
}

TEST_F (SceneListTest, storingAfterTheCurrentSceneInsertsMakesItCurrentAndScrollsItIntoView)
{
    storeScenes ({ "A", "B", "C", "D" });
    setCurrent (1);
    test::clickAt (panel->getStoreButton(), { 5, 5 });
    EXPECT_EQ (scenes.getCurrentIndex(), 2);
    // The number in the name is the new total of scenes, 5, not the third place the scene takes. C
    // moves from row 2 to row 3 to make room.
    EXPECT_EQ (scenes.getScene (2)->name, "Scene 5");
    EXPECT_EQ (scenes.getScene (3)->name, "C");

    setCurrent (-1);
    test::clickAt (panel->getStoreButton(), { 5, 5 });
    EXPECT_EQ (scenes.getCurrentIndex(), 5) << "with none current it goes at the end";

    // A long list scrolled to its top: the new row is brought into view.
    for (int i = 0; i < 14; ++i)
        scenes.store ({});

    // The 6 scenes stored so far and 14 more make 20, so storing after row 16 puts the new scene
    // at row 17, away from both ends of the list.
    setCurrent (16);
    // Earlier stores may have left the list scrolled down, where row 17 could be in view already
    // and the check would prove nothing.
    panel->getList().scrollToEnsureRowIsOnscreen (0);
    test::clickAt (panel->getStoreButton(), { 5, 5 });
    // The position is relative to the list component, so a row scrolled out of view lies outside
    // its local bounds.
    const auto shown = panel->getList().getRowPosition (17, true);
    EXPECT_TRUE (panel->getList().getLocalBounds().contains (shown)) << shown.toString();
}

TEST_F (SceneListTest, updateCurrentStoresTheMixOverTheCurrentScene)
{
    storeScenes ({ "A", "B" });
    setCurrent (-1);
    panel->refresh();
    EXPECT_FALSE (panel->getUpdateButton().isEnabled());

    setCurrent (0);
    channel (3).faderDb = -7.0f;
    test::clickAt (panel->getUpdateButton(), { 5, 5 });
    EXPECT_EQ (scenes.getCurrentIndex(), 0);

    // The fader is moved away first, so -7 can only come back from the stored scene.
    channel (3).faderDb = 0.0f;
    scenes.recall (0);
    EXPECT_FLOAT_EQ (channel (3).faderDb, -7.0f);
}

TEST_F (SceneListTest, updateCurrentASecondIntoATenSecondFadeStoresWhereTheFadeIsGoing)
{
    channel (0).faderDb = 0.0f;
    channel (1).mute = true;
    storeScenes ({ "Intro", "Song" });
    scenes.getScene (1)->fade = 10.0;
    // Song holds 0 dB and the mute. Taking both away again makes the recall fade channel 0 up from
    // -20 and leaves a mute to be switched on.
    channel (0).faderDb = -20.0f;
    channel (1).mute = false;

    scenes.recall (1);
    nowMs = 1000.0;
    scenes.timerCallback();
    test::clickAt (panel->getUpdateButton(), { 5, 5 });
    EXPECT_TRUE (scenes.isFading()) << "the fade runs on";
    // One second of ten covers a tenth of the 20 dB: -20 + 2 = -18. A plain copy of the mix at
    // this moment would store that level and an open channel.
    EXPECT_NEAR (channel (0).faderDb, -18.0f, 1.0e-3f);

    nowMs = 10000.0;
    scenes.timerCallback();
    // The first fade has to finish before these values are set, or it would go on moving the
    // fader. They differ from the scene, so the second recall has to restore both.
    channel (0).faderDb = -40.0f;
    channel (1).mute = false;
    scenes.recall (1);
    // This jumps to the end of the ten-second fade, so the stored target can be read without
    // moving the clock.
    scenes.endFade();
    EXPECT_FLOAT_EQ (channel (0).faderDb, 0.0f) << "the scene kept 0 dB, not the level a second in";
    EXPECT_TRUE (channel (1).mute) << "and the mute the fade switches on at its end";
}

TEST_F (SceneListTest, renamingTrimsIgnoresSpacesOnlyAndNothingHappensOnceThePanelIsGone)
{
    storeScenes ({ "Intro" });
    juce::String asked;
    std::function<void (int, const juce::String&)> answer;
    // Takes the place of the dialog: it notes the name offered and keeps the callback, so the test
    // chooses when the answer comes and what it is.
    panel->askName = [&] (const juce::String& name, std::function<void (int, const juce::String&)> onResult) {
        asked = name;
        answer = std::move (onResult);
    };

    panel->applyMenuResult (0, 3);
    EXPECT_EQ (asked, "Intro");
    ASSERT_TRUE (answer != nullptr);
    // Result 1 accepts the name and 0 cancels. Spaces around the name are trimmed before it is
    // stored.
    answer (1, "  Welcome  ");
    EXPECT_EQ (scenes.getScene (0)->name, "Welcome");

    panel->showRenameDialog (0);
    // Trimming leaves nothing here, and an empty result keeps the old name instead of blanking it.
    answer (1, "   ");
    EXPECT_EQ (scenes.getScene (0)->name, "Welcome");
    answer (0, "Cancelled");
    EXPECT_EQ (scenes.getScene (0)->name, "Welcome");

    panel->showRenameDialog (0);
    panel.reset();
    // The callback outlives the panel that made it, so it has to notice that the panel is gone
    // before it uses it.
    answer (1, "Too late");
    EXPECT_EQ (scenes.getScene (0)->name, "Welcome");
}

TEST_F (SceneListTest, aDoubleClickLeftOfTheMenuZoneRecallsOnceAndInItNothing)
{
    test::ScopedUsageCounts usage;
    storeScenes ({ "A", "B" });
    setCurrent (-1);
    panel->resized();
    const auto width = panel->getList().getVisibleRowWidth();

    // This x is the last pixel left of the menu zone; 10 px from the right edge, used below, lies
    // inside it.
    panel->listBoxItemDoubleClicked (1, test::mouseAt (panel->getList(), { (float) (width - SceneListPanel::menuZone - 1), 10 }, {}));
    EXPECT_EQ (scenes.getCurrentIndex(), 1);
    EXPECT_EQ (usage.count ("scene_recall"), 1);

    panel->listBoxItemDoubleClicked (0, test::mouseAt (panel->getList(), { (float) (width - 10), 10 }, {}));
    EXPECT_EQ (scenes.getCurrentIndex(), 1);
    EXPECT_EQ (usage.count ("scene_recall"), 1);
}

TEST_F (SceneListTest, aRightClickOrAClickOnTheDotsOpensTheMenuAndAGoneRowOrPanelGetsNothing)
{
    ORVEL_REQUIRE_DISPLAY();
    storeScenes ({ "A", "B" });
    orvelui::LookAndFeel lookAndFeel;
    panel->setLookAndFeel (&lookAndFeel);
    panel->addToDesktop (0);
    panel->setVisible (true);
    const auto width = panel->getList().getVisibleRowWidth();

    panel->listBoxItemClicked (0, test::mouseAt (panel->getList(), { 20, 10 }, test::leftButton));
    // dismissAllActiveMenus returns whether there was a menu to close, so it tells here whether
    // the click opened one.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a plain click only selects";

    panel->listBoxItemClicked (0, test::mouseAt (panel->getList(), { (float) width - 20, 10 }, test::leftButton));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    panel->listBoxItemClicked (1, test::mouseAt (panel->getList(), { 20, 10 }, test::rightButton));
    panel->setLookAndFeel (nullptr);
    panel.reset();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu outlives its panel harmlessly";
    // A menu's result arrives through the message loop, so pumping lets it come in while the panel
    // no longer exists.
    test::pumpFor (50);
    EXPECT_EQ (scenes.getNumScenes(), 2);
}

TEST_F (SceneListTest, theTriggerButtonsNameTheirKeysAndAskToLearn)
{
    EXPECT_EQ (panel->getGoTriggerButton().getButtonText(), "GO: not set");
    EXPECT_EQ (panel->getBackTriggerButton().getButtonText(), "Back: not set");
    EXPECT_EQ (panel->getGoTriggerButton().getTooltip(), "Click, then press your footswitch or pad to use it for GO");

    std::vector<bool> learned;
    panel->describeTrigger = [] (bool forGo) { return forGo ? juce::String ("CC 64 (ch 1)") : juce::String ("not set"); };
    panel->onLearnTrigger = [&learned] (bool forGo) { learned.push_back (forGo); };
    // Setting describeTrigger alone does not change the button texts; refresh asks it for them
    // again.
    panel->refresh();
    EXPECT_EQ (panel->getGoTriggerButton().getButtonText(), "GO: CC 64 (ch 1)");

    test::clickAt (panel->getGoTriggerButton(), { 5, 5 });
    test::clickAt (panel->getBackTriggerButton(), { 5, 5 });
    // The flag passed on is true for GO and false for Back, in the order of the clicks.
    EXPECT_EQ (learned, (std::vector<bool> { true, false }));

    // The layout: MIDI label, then the two buttons sharing the rest.
    const auto go = panel->getGoTriggerButton().getBounds(), back = panel->getBackTriggerButton().getBounds();
    EXPECT_EQ (go.getX(), 16 + 44);
    EXPECT_EQ (go.getBottom(), SceneListPanel::panelHeight - 16);
    EXPECT_EQ (back.getX(), go.getRight() + 6);
    EXPECT_EQ (back.getRight(), SceneListPanel::panelWidth - 16);
    // Counted up from the bottom of the panel, the store button's top is 520 - 16 - 28 - 26 - 34 =
    // 416. The update button starts 8 px after its right edge, at x = 214.
    EXPECT_EQ (panel->getStoreButton().getBounds(), juce::Rectangle<int> (16, 520 - 16 - 28 - 26 - 34, 190, 34));
    EXPECT_EQ (panel->getUpdateButton().getX(), 16 + 190 + 8);
}

class SceneRowSkins : public SceneListTest,
                      public testing::WithParamInterface<int>
{
};

TEST_P (SceneRowSkins, theNowAndNextPillsAndTheCurrentBarInTheSkinsColours)
{
    orvelui::setSkin (GetParam());
    storeScenes ({ "A", "B", "C" });
    setCurrent (0);
    scenes.setRecallPlugins (1, false);

    const auto now = row (0), next = row (1), plain = row (2);
    // Repeats the row's column arithmetic, which comes to 64 px left of the row's right edge: in a
    // row 400 px wide the centre is at x = 336 and the probe below at 319.
    const auto pillCentre = [this] {
        const auto w = panel->getList().getVisibleRowWidth();
        const auto m = w - 8 - 24;
        const auto columnRight = 16 + m - 24;
        return juce::Point<int> (columnRight - 24, SceneListPanel::rowHeight / 2);
    };
    const auto probe = pillCentre() + juce::Point<int> (-17, -6); // inside the pill, clear of its text

    EXPECT_TRUE (test::pixelIs (now, 5, 23, orvelui::shown (accentDesign), 3)) << "accent bar";
    // The pill is a thin tint, alpha 0x26 of 255 or about 15 %, so the expected colour depends on
    // the row beneath: the current row's colour for NOW, the ordinary one for NEXT.
    EXPECT_TRUE (test::pixelIs (now, probe.x, probe.y,
                                orvelui::shown (currentRowDesign).overlaidWith (orvelui::shown (accentDesign).withAlpha ((juce::uint8) 0x26)), 3))
        << "NOW pill";
    EXPECT_TRUE (test::pixelIs (next, probe.x, probe.y,
                                orvelui::shown (rowDesign).overlaidWith (orvelui::shown (greenDesign).withAlpha ((juce::uint8) 0x26)), 3))
        << "NEXT pill";
    EXPECT_GT (test::countPixels (next, { probe.x, 10, 44, 26 }, orvelui::shown (greenDesign), 40), 4) << "NEXT in green";
    // The same point on a row that is neither current nor next shows the bare row colour, which
    // proves that the two probes above really hit a pill.
    EXPECT_TRUE (test::pixelIs (plain, probe.x, probe.y, orvelui::shown (rowDesign), 3)) << "no pill";
    EXPECT_TRUE (test::pixelIs (next, 5, 23, orvelui::shown (rowDesign), 3)) << "no bar";
    // The skin is shared by the whole program, so it is put back for the tests that follow.
    orvelui::setSkin (0);
}

INSTANTIATE_TEST_SUITE_P (DarkAndBright, SceneRowSkins, testing::Values (0, 1));

} // namespace
} // namespace tarvik
