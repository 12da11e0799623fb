// The routing mode: the one-to-one band under the top bar, the routing-mode
// button, its menu, the confirmation and the Routing window.
#include "mainwindow/kit/MainComponentKit.h"
#include "platform/SettingsValues.h"
#include "routing/EngineRouting.h"
#include "setup/RoutingPanel.h"
#include "ui/SkinPalette.h"
#include "ui/Skins.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// The ending shared by the button's texts. The bytes are UTF-8, which a juce::String has to be
// told; it expects plain ASCII from a bare literal. It must stay above the next constant, which is
// built from it.
const juce::String arrow (juce::CharPointer_UTF8 ("  \xe2\x96\xbe"));
const juce::String oneToOneText = juce::String (juce::CharPointer_UTF8 ("Plug-ins on a desk \xc2\xb7 1 to 1")) + arrow;

// A plain copy of what the tests check in a menu entry.
struct MenuItem
{
    juce::String text;
    int id;
    bool ticked, header, separator, enabled;
};

// Lists the top level of the menu only, without going into submenus. The entries are copied, so
// the list stays valid when the next menu replaces this one.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;

    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.text, item.itemID, item.isTicked, item.isSectionHeader, item.isSeparator, item.isEnabled });
    }

    return items;
}

/** A main component on 8 inputs and 8 outputs with 8 channels in the mix,
    its heartbeat stopped and its routing menus kept instead of shown. */
struct RoutingMode : testing::Test
{
    // With the heartbeat stopped, the window updates only when a test ticks it or calls an update
    // itself, so nothing changes between two checks. The recorder then stores each routing menu
    // together with its callback, and calling choose with an item's id acts as the user's pick.
    RoutingMode()
    {
        kit.engine.mixer().setChannelCount (8);
        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
        test::MenuRecorder::of (*component).catchMenus (MenuPresenter::Kind::routing, [this] (juce::PopupMenu m, juce::PopupMenu::Options, std::function<void (int)> answer) {
            menu = std::move (m);
            choose = std::move (answer);
        });
    }

    // After this call, menu and choose belong to the menu just opened, and the previous ones are
    // gone.
    void openModeMenu()
    {
        component->routing().showRoutingModeMenu (&component->views().headerRow.getRoutingModeButton());
    }

    // Declared before the component, which uses the kit's engine and settings and so has to be
    // destroyed first.
    test::MainComponentKit kit { 8, 8 };
    std::unique_ptr<MainComponent> component;
    juce::PopupMenu menu;
    std::function<void (int)> choose;
};

TEST_F (RoutingMode, theBandShowsInOneToOneModeAndHidingItIsUndoneFromTheMenu)
{
    // The enum needs its namespace here, since the fixture of the same name hides it inside the
    // test.
    ASSERT_EQ (kit.engine.getRoutingMode(), tarvik::RoutingMode::mixed);
    auto& band = component->views().modeBand;
    EXPECT_FALSE (band.isVisible());

    // A routing edit made anywhere shows within 30 ticks.
    autoRouteOneToOne (kit.engine, 8, 8);
    // Ticked by hand, as the timer is stopped. The routing was changed on the engine directly, so
    // the window has to find out by itself.
    for (int i = 0; i < 30; ++i)
        component->heartbeat().heartbeat();
    ASSERT_TRUE (band.isVisible());
    EXPECT_EQ (component->views().headerRow.getRoutingModeButton().getButtonText(), oneToOneText);
    EXPECT_EQ (band.getBounds(), juce::Rectangle<int> (0, component->views().topBar.getBottom(), component->getWidth(), 30))
        << "right under the top bar";
    // Measured while the band shows; hiding it must move the header row up by the band's 30
    // pixels, and showing it again must bring it back here.
    const auto headerTop = component->views().headerRow.getY();

    // Hide: gone, stored, the window laid out without it.
    auto* hide = dynamic_cast<juce::Button*> (band.getChildComponent (1));
    // The band's buttons are reached by position: 0 is the mixer button and 1 is Hide. The text
    // check catches a change in that order before the wrong button is clicked.
    ASSERT_NE (hide, nullptr);
    ASSERT_EQ (hide->getButtonText(), "Hide");
    // The tooltip sends the user to the button whose menu brings the line back.
    EXPECT_EQ (hide->getTooltip(), "Hide this line (the routing-mode button above the strips brings it back)");
    EXPECT_TRUE (component->views().headerRow.isParentOf (&component->views().headerRow.getRoutingModeButton()));
    EXPECT_TRUE (component->views().headerRow.getRoutingModeButton().isVisible());
    ASSERT_TRUE (test::clickAndWait (*hide));
    EXPECT_FALSE (band.isVisible());
    EXPECT_EQ (kit.settings->getValue ("routing.bandHidden"), "1");
    EXPECT_EQ (component->views().headerRow.getY(), headerTop - 30);

    // The menu now offers the band again, and its entry brings it back.
    openModeMenu();
    const auto items = itemsOf (menu);
    // A header, the two modes, a separator, the Routing window and, only while the band is hidden,
    // the entry that shows it again.
    ASSERT_EQ (items.size(), 6u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "How are you using Orvel Rack?");
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "Plug-ins on a desk (1 to 1): each channel goes back on its own output");
    EXPECT_TRUE (items[1].ticked);
    EXPECT_EQ (items[2].id, 2);
    EXPECT_EQ (items[2].text, "Mix in Orvel Rack: every channel to Main L/R");
    EXPECT_FALSE (items[2].ticked);
    EXPECT_TRUE (items[3].separator);
    EXPECT_EQ (items[4].id, 3);
    EXPECT_EQ (items[4].text, "Routing window (every input and output)...");
    EXPECT_EQ (items[5].id, 4);
    EXPECT_EQ (items[5].text, "Show the 1 to 1 line under the top bar");

    // Header and separator lines are left out, as only the real entries have to be selectable.
    for (const auto& item : items)
        EXPECT_TRUE (item.header || item.separator || item.enabled) << item.text;

    choose (4);
    EXPECT_TRUE (band.isVisible());
    EXPECT_EQ (component->views().headerRow.getY(), headerTop);
    // The fallback is true, so this passes only if a false value was really stored; a missing key
    // would read as hidden.
    EXPECT_FALSE (platform::readSettingBool (*kit.settings, "routing.bandHidden", true));

    openModeMenu();
    EXPECT_EQ (itemsOf (menu).size(), 5u) << "no entry for a band that shows";

    // Dismissed: nothing.
    choose (0);
    // JUCE reports 0 for a menu closed without a choice, and that must not lead to a confirmation.
    EXPECT_TRUE (kit.dialogs->shown.empty());
}

// The band needs both conditions: the engine is routed one to one and the setting does not hide
// it. The button's text follows the engine's routing alone, so it is the same for a hidden and a
// shown band.
TEST_F (RoutingMode, theBandShowsOnlyInOneToOneModeWhateverTheSettingHoldsAndTheButtonNamesTheMode)
{
    struct Case
    {
        const char* name;
        std::function<void (AudioEngine&)> route;
        // The raw stored value; an empty one counts as not hidden.
        const char* hidden;
        bool visible;
        juce::String text;
    };

    const auto oneToOne = [] (AudioEngine& e) { autoRouteOneToOne (e, 8, 8); };
    const auto mixed = [] (AudioEngine& e) { autoRouteToMix (e, 8, 8); };
    // One direct output on top of the full mix is enough to match neither of the two modes, which
    // makes the routing custom.
    const auto custom = [] (AudioEngine& e) {
        autoRouteToMix (e, 8, 8);
        e.channels[2]->directOut = 5;
    };

    // The cases share one engine and run in order. In the mixed and custom cases the band stays
    // away whatever is stored, even with "0", which asks for it to be shown.
    for (const auto& c : { Case { "one to one", oneToOne, "", true, oneToOneText },
                           Case { "one to one, hidden", oneToOne, "1", false, oneToOneText },
                           Case { "mixed", mixed, "", false, "Mix in Orvel Rack" + arrow },
                           Case { "mixed, shown", mixed, "0", false, "Mix in Orvel Rack" + arrow },
                           Case { "custom", custom, "", false, "Routing: custom" + arrow },
                           Case { "custom, hidden", custom, "1", false, "Routing: custom" + arrow } })
    {
        kit.settings->setValue ("routing.bandHidden", c.hidden);
        c.route (kit.engine);
        // Called directly in place of waiting for heartbeat ticks.
        component->routing().updateModeBand();
        EXPECT_EQ (component->views().modeBand.isVisible(), c.visible) << c.name;
        EXPECT_EQ (component->views().headerRow.getRoutingModeButton().getButtonText(), c.text) << c.name;
    }
}

TEST_F (RoutingMode, cancellingChangesNothingAndRouteItStoresTheModeRoutesAndRefreshes)
{
    autoRouteOneToOne (kit.engine, 8, 8);
    component->routing().updateModeBand();
    // The whole routing as text, so a change to any channel or output would show up in the
    // comparison, not just a change of mode.
    const auto before = makeRoutingTree (kit.engine).toXmlString();

    // Cancel, from the menu's mixer entry.
    kit.dialogs->answer = 0;
    // The dialogs' answer is set first, because the confirmation is answered as soon as the menu
    // choice asks for it.
    openModeMenu();
    choose (2);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].kind, "question");
    EXPECT_EQ (kit.dialogs->shown[0].title, "Mix in Orvel Rack");
    EXPECT_EQ (kit.dialogs->shown[0].text,
               "Every channel goes to Main L/R, the faders work, and Main plays on outputs 1-2. Direct outs back to "
               "the desk are switched off.\n\nThis changes where every channel goes. Undo is on the banner afterwards.");
    EXPECT_EQ (makeRoutingTree (kit.engine).toXmlString(), before);
    // Cancelling must not even store the choice, or the setting would disagree with the routing
    // that was kept.
    EXPECT_FALSE (kit.settings->containsKey ("routing.mode"));
    EXPECT_FALSE (component->views().banner.isVisible());

    // Route it, from the band's own button.
    kit.dialogs->answer = 1;
    auto* mixInstead = dynamic_cast<juce::Button*> (component->views().modeBand.getChildComponent (0));
    ASSERT_NE (mixInstead, nullptr);
    ASSERT_EQ (mixInstead->getButtonText(), "Mix in Orvel Rack instead");
    ASSERT_TRUE (test::clickAndWait (*mixInstead));
    // The stored word and the engine's mode are two separate records: "mixer" goes with mixed and
    // "desk" with oneToOne. Both are checked after each switch.
    EXPECT_EQ (kit.settings->getValue ("routing.mode"), "mixer");
    EXPECT_EQ (kit.engine.getRoutingMode(), tarvik::RoutingMode::mixed);
    EXPECT_EQ (component->views().banner.getHeadline(), "Routed as a mixer");
    EXPECT_FALSE (component->views().modeBand.isVisible());
    EXPECT_EQ (component->views().headerRow.getRoutingModeButton().getButtonText(), "Mix in Orvel Rack" + arrow);

    // The ticked mode asks again and routes again; desk mode has its own texts.
    openModeMenu();
    // The answer is still 1, so this confirmation is accepted too and leads back to one to one.
    choose (1);
    EXPECT_EQ (kit.dialogs->shown.back().title, "Plug-ins on a desk (1 to 1)");
    EXPECT_TRUE (kit.dialogs->shown.back().text.startsWith ("Every channel comes in on its own input and goes back on "
                                                            "the same output, before its fader. Nothing goes to Main"));
    EXPECT_EQ (kit.settings->getValue ("routing.mode"), "desk");
    EXPECT_EQ (kit.engine.getRoutingMode(), tarvik::RoutingMode::oneToOne);
    EXPECT_TRUE (component->views().modeBand.isVisible());

    // A confirmation answered after its parent went does nothing.
    juce::Component parent;
    parent.addChildComponent (*component);
    kit.dialogs->answer = 0;
    component->routing().confirmRoutingMode (&parent, false);
    // The three are the cancelled one, the mixer one and the desk one; the call above added none.
    EXPECT_EQ (kit.dialogs->shown.size(), 3u) << "a parent outside any main component asks nothing";
    // The fixture owns the component, so it is taken out before the local parent is destroyed.
    parent.removeChildComponent (component.get());
}

// Only the exact text "mixer" selects the mixer. Another case, a trailing space, an unknown word,
// an empty value and a missing key all fall back to the desk.
TEST_F (RoutingMode, anyStoredModeButMixerCountsAsDesk)
{
    for (const auto* value : { "desk", "", "Mixer", "mixer ", "banana" })
    {
        kit.settings->setValue ("routing.mode", value);
        EXPECT_TRUE (component->routing().isDeskRoutingMode()) << value;
    }

    kit.settings->removeValue ("routing.mode");
    EXPECT_TRUE (component->routing().isDeskRoutingMode());
    kit.settings->setValue ("routing.mode", "mixer");
    EXPECT_FALSE (component->routing().isDeskRoutingMode());
}

TEST (RoutingModeBand, theLayoutEndsTheTextBeforeTheButtonsAndNeverGoesNegative)
{
    const auto layout = MainComponent::ModeBand::layOut (1440, 30);
    // Worked from the right edge at 1440: Hide ends at 1430, leaving 10 pixels. The mixer button
    // ends at 1366, 8 before Hide, and the text ends at 1160, 16 before the mixer button. Both
    // buttons are 22 high in a band of 30, which leaves 4 above and below.
    EXPECT_EQ (layout.hide, juce::Rectangle<int> (1374, 4, 56, 22));
    EXPECT_EQ (layout.mixInstead, juce::Rectangle<int> (1176, 4, 190, 22));
    EXPECT_EQ (layout.text, juce::Rectangle<int> (30, 0, 1130, 30));

    // Widths from nothing upwards, with 43 and 44 on either side of the limit below which the text
    // gets no width. The heights include 0 and 4, less than a button's 22.
    for (const auto w : { 0, 1, 10, 20, 28, 43, 44, 60, 100, 300 })
        for (const auto h : { 0, 4, 30 })
        {
            const auto l = MainComponent::ModeBand::layOut (w, h);

            for (const auto& r : { l.hide, l.mixInstead, l.text })
                EXPECT_TRUE (r.getX() >= 0 && r.getY() >= 0 && r.getWidth() >= 0 && r.getHeight() >= 0)
                    << w << " x " << h << ": " << r.toString();

            if (w < 44)
                EXPECT_EQ (l.text.getWidth(), 0) << w;
        }
}

TEST (RoutingModeBand, itPaintsItsColoursLinesAndGreenDot)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    auto& band = component->views().modeBand;
    // Sized directly to the width of the layout test, so the pixel positions below follow from its
    // rectangles.
    band.setSize (1440, 30);
    const auto image = test::renderComponent (band);

    // Allows each colour channel to differ by 2, for rounding in the rendering.
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };

    // Column 1168 lies in the gap between the text's end at 1160 and the button's start at 1176,
    // so only the background and the lines are there. Rows 0 and 29 are the first and last of the
    // band's 30.
    EXPECT_TRUE (near (image.getPixelAt (1168, 15), orvelui::shown (0xff141c18))) << image.getPixelAt (1168, 15).toDisplayString (true);
    EXPECT_TRUE (near (image.getPixelAt (1168, 0), orvelui::shown (0xff1d3a2f)));
    EXPECT_TRUE (near (image.getPixelAt (1168, 29), orvelui::shown (0xff1d3a2f)));
    // Column 17 is left of the text, which begins at 30, and row 15 is the middle of the height.
    EXPECT_TRUE (near (image.getPixelAt (17, 15), orvelui::SkinPalette::good)) << "the dot";

    // Counts over the text's columns, 30 to 1159. The smoothed edges of letters blend with the
    // background and are not counted, so the limit is set on pixels in the full text colour.
    int textPixels = 0;
    for (int x = 30; x < 1160; ++x)
        for (int y = 8; y < 22; ++y)
            if (near (image.getPixelAt (x, y), orvelui::shown (0xffd6efe5)))
                ++textPixels;
    EXPECT_GT (textPixels, 200) << "the line's text";
}

TEST_F (RoutingMode, theRoutingWindowOpensOnTheEngineAndDoneClosesIt)
{
    ORVEL_REQUIRE_DISPLAY();
    component->addToDesktop (0);
    component->setVisible (true);

    openModeMenu();
    choose (3);
    // Choosing from the menu hands nothing back, so the window is looked up by its name among
    // those on the desktop.
    juce::DialogWindow* window = nullptr;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (dialog->getName() == "Routing")
                window = dialog;

    ASSERT_NE (window, nullptr);
    // Done deletes the window, after which only this pointer can still be asked about it.
    juce::Component::SafePointer<juce::DialogWindow> safeWindow (window);
    auto* panel = dynamic_cast<RoutingPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    const auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 820);
    EXPECT_EQ (limits->getMinimumHeight(), 420);
    EXPECT_EQ (limits->getMaximumWidth(), 1800);
    EXPECT_EQ (limits->getMaximumHeight(), 1400);
    EXPECT_EQ (panel->getContent().getRows().size(), 8u);

    // Another one opens beside it.
    auto* second = component->routing().showRoutingWindow();
    // The window comes back as a plain pointer and is not closed by the first one's Done, so the
    // test deletes it itself below.
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, window);

    ASSERT_TRUE (test::clickAndWait (panel->getDoneButton()));
    // The deletion happens after the click has been handled, so the message loop has to run until
    // the pointer turns null.
    EXPECT_TRUE (test::pumpUntil ([&] { return safeWindow == nullptr; }, 3000)) << "Done closes and deletes it";
    delete second;
    component->removeFromDesktop();
}

} // namespace
} // namespace tarvik
