// The plug-in search panel over a small known list: the rows it builds for
// each query (groups, headers, details, presets), its keys, and choosing,
// which must run the callbacks only once the call-out box and the panel are
// gone, touching neither.
#include "PluginSearchFixtures.h"
#include "plugins/PluginSearch.h"
#include "support/TestSupport.h"
#include "ui/LookAndFeel.h"
#include "ui/Skins.h"
#include "ui/UiTestHelpers.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using orvelui::test::closeColour;

// The middle dot is spelled as UTF-8 bytes because describe() compares std::string values made
// with toStdString(), which yields UTF-8. It must stay above the expectation table: objects at
// namespace scope are initialised in order of definition within a source file, and the table
// concatenates it.
const std::string dot = "  \xc2\xb7  ";

/** One row as "H:header", "P:name|detail" (plug-in) or "S:name|detail" (preset). */
std::vector<std::string> describe (const std::vector<PluginSearch::Row>& rows)
{
    // Compact strings make a mismatch readable and cover kind, text and detail in one comparison.
    // Headers contribute no detail, so a change there would not show up here.
    std::vector<std::string> out;

    for (const auto& row : rows)
    {
        if (row.kind == PluginSearch::headerKind)
            out.push_back ("H:" + row.text.toStdString());
        else
            out.push_back ((row.kind == PluginSearch::pluginKind ? "P:" : "S:") + row.text.toStdString() + "|"
                           + row.detail.toStdString());
    }

    return out;
}

/** Types a query the way the field takes text: its change message arrives
    through the message loop, which runs until that message was handled. */
void handlePostedMessages()
{
    // The call is posted behind whatever is already queued, so by the time it sets the flag, an
    // earlier change message has been delivered and the rows are rebuilt.
    bool handled = false;
    juce::MessageManager::callAsync ([&handled] { handled = true; });
    test::pumpUntil ([&handled] { return handled; });
}

// Passing true asks the field to send its change message; without it the panel would not learn of
// the new text. On return the rows and the selection belong to the new query, so callers may read
// them at once.
void setQuery (PluginSearch& panel, const juce::String& text)
{
    panel.getSearchField().setText (text, true);
    handlePostedMessages();
}

// Derives the expected selection from the expected rows: the first entry that is not a header.
// With rfind() limited to position 0, only a leading "H:" counts. A list of headers alone gives
// -1, which is also what the panel reports when nothing is selected.
int firstSelectable (const std::vector<std::string>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rfind ("H:", 0) != 0)
            return (int) i;

    return -1;
}

/** The panel as the main window opens it: the known list sorted maker first. */
std::unique_ptr<PluginSearch> makePanel (bool withRecents = true, bool withPresets = true)
{
    // The fixture list is in scan order, so the sort is what puts the maker's group first. Recents
    // and presets are handed over in their own order, since their position carries meaning;
    // passing false replaces either one with an empty list.
    const test::SearchWorld world;
    auto types = world.scanned();
    sortPluginsMakerFirst (types);
    return std::make_unique<PluginSearch> ("Insert on Vocals", std::move (types),
                                           withRecents ? world.recents() : juce::Array<juce::PluginDescription>(),
                                           withPresets ? world.presets() : std::vector<chainpresets::Preset>());
}

//==============================================================================
struct RowsCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and limited
    // to characters that are valid in an identifier.
    const char* name;
    // Read as UTF-8 before it goes into the field.
    const char* query;
    // Whether the panel is given the recent plug-ins and the presets at all; a false value means
    // an empty list, not a hidden section.
    bool recents, presets;
    std::vector<std::string> expected;
};

class PluginSearchRows : public orvelui::test::UiKitTest, public testing::WithParamInterface<RowsCase> {};

TEST_P (PluginSearchRows, groupsMatchesUnderTheirHeadersAndSelectsTheFirstChoice)
{
    const auto& c = GetParam();
    auto panel = makePanel (c.recents, c.presets);
    setQuery (*panel, juce::String::fromUTF8 (c.query));

    EXPECT_EQ (describe (panel->getRows()), c.expected);
    // The selection is checked after the rebuild: for "acme" row 0 is a header, so row 1 must be
    // selected, while a lone "nothing found" header must leave -1.
    EXPECT_EQ (panel->getSelectedRow(), firstSelectable (c.expected));
    // The list box asks its model for the count, so the model has to agree with the row vector or
    // rows would be missing or drawn past the end.
    EXPECT_EQ (panel->getList().getModel()->getNumRows(), (int) c.expected.size());
}

// The full list, rows 0 to 17. Recent rows name the maker because no maker header stands above
// them; grouped rows leave it out. Only the category part after a bar appears in the detail, so
// "Fx|EQ" gives EQ, while plain "Fx" and "Effect" add nothing. Zeta Channel and Live Comp appear
// twice, as a recent and in their group.
const std::vector<std::string> everything {
    "H:RECENTLY USED",
    "P:Zeta Channel|Zeta" + dot + "VST3",
    "P:Live Comp|Orvel Audio" + dot + "VST3" + dot + "Dynamics",
    "H:ORVEL AUDIO  (BUILT FOR LIVE)",
    "P:Live Comp|VST3" + dot + "Dynamics",
    "P:Live EQ|VST3" + dot + "EQ",
    "H:OTHER",
    "P:Nameless|VST3",
    "H:ACME",
    "P:Acme Verb|VST3" + dot + "Reverb",
    "P:ProComp EQ|VST3" + dot + "Dynamics",
    "H:VERRIN",
    "P:Verrin Gate|VST3" + dot + "Dynamics",
    "H:ZETA",
    "P:Zeta Channel|VST3",
    "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)",
    "S:Kick|1 plugin: Acme Gate",
    "S:Vocal chain|2 plugins: Live Comp, Live EQ",
};

// Works on its own copy, so the shared table stays whole. The removed range is half open: 0, 3
// drops the recent header and its two rows, and 15, 3 drops the preset header at row 15 with both
// presets. The range must lie inside the list.
std::vector<std::string> without (std::vector<std::string> rows, size_t first, size_t count)
{
    rows.erase (rows.begin() + (long) first, rows.begin() + (long) (first + count));
    return rows;
}

// Every word must match, but in any field: "comp eq" finds ProComp EQ by name, Zeta Channel by its
// descriptive name and Vocal chain by its plug-ins, yet not Live Comp, which has no "eq". A query
// with words drops the recent section, so Zeta is listed once. The bar matches the raw category
// text, which leaves out Nameless and Zeta. The header for no result shows the query trimmed and
// in upper case.
INSTANTIATE_TEST_SUITE_P (Cases, PluginSearchRows, testing::Values (
    RowsCase { "emptyQuery", "", true, true, everything },
    RowsCase { "onlySpaces", "      ", true, true, everything },
    RowsCase { "noRecents", "", false, true, without (everything, 0, 3) },
    RowsCase { "replaceMode", "", true, false, without (everything, 15, 3) },
    RowsCase { "twoWordsInAnyField", "comp eq", true, true,
               { "H:ACME", "P:ProComp EQ|VST3" + dot + "Dynamics", "H:ZETA", "P:Zeta Channel|VST3",
                 "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)", "S:Vocal chain|2 plugins: Live Comp, Live EQ" } },
    RowsCase { "wordsInAnyCaseAndOrder", "EQ   Comp", true, true,
               { "H:ACME", "P:ProComp EQ|VST3" + dot + "Dynamics", "H:ZETA", "P:Zeta Channel|VST3",
                 "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)", "S:Vocal chain|2 plugins: Live Comp, Live EQ" } },
    RowsCase { "siblingBrandIsNotTheMaker", "verrin", true, true, { "H:VERRIN", "P:Verrin Gate|VST3" + dot + "Dynamics" } },
    RowsCase { "makerInTwoSpellings", "orvel", true, true,
               { "H:ORVEL AUDIO  (BUILT FOR LIVE)", "P:Live Comp|VST3" + dot + "Dynamics", "P:Live EQ|VST3" + dot + "EQ" } },
    RowsCase { "oneHeaderForOneMakerInTwoCases", "acme", true, true,
               { "H:ACME", "P:Acme Verb|VST3" + dot + "Reverb", "P:ProComp EQ|VST3" + dot + "Dynamics",
                 "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)", "S:Kick|1 plugin: Acme Gate" } },
    RowsCase { "presetByItsName", "kick", true, true,
               { "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)", "S:Kick|1 plugin: Acme Gate" } },
    RowsCase { "presetByItsStrip", "lead vox", true, true,
               { "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)", "S:Vocal chain|2 plugins: Live Comp, Live EQ" } },
    RowsCase { "presetByItsPlugins", "acme gate", true, true,
               { "H:PRESETS  (PLUGINS WITH THEIR SETTINGS)", "S:Kick|1 plugin: Acme Gate" } },
    RowsCase { "noPresetsInReplaceMode", "kick", true, false, { "H:NOTHING FOUND FOR \"KICK\"" } },
    RowsCase { "aBarMatchesCategories", "|", true, true,
               { "H:ORVEL AUDIO  (BUILT FOR LIVE)", "P:Live Comp|VST3" + dot + "Dynamics", "P:Live EQ|VST3" + dot + "EQ",
                 "H:ACME", "P:Acme Verb|VST3" + dot + "Reverb", "P:ProComp EQ|VST3" + dot + "Dynamics",
                 "H:VERRIN", "P:Verrin Gate|VST3" + dot + "Dynamics" } },
    RowsCase { "nothingFound", "  reverb zz ", true, true, { "H:NOTHING FOUND FOR \"REVERB ZZ\"" } },
    RowsCase { "quotesFindNothing", "\"\" \"", true, true, { "H:NOTHING FOUND FOR \"\"\" \"\"" } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class PluginSearchPanel : public orvelui::test::UiKitTest
{
protected:
    // Hands the key straight to the search field, so no keyboard focus is needed. The text
    // character is 0, so the key itself types nothing; the result tells whether it was consumed.
    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        return panel->getSearchField().keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    // Checks for -1 before indexing, because the cast to size_t would turn it into a huge index.
    juce::String selectedText() const
    {
        const auto row = panel->getSelectedRow();
        return row < 0 ? juce::String ("none") : panel->getRows()[(size_t) row].text;
    }

    // Built with recents and presets. The test framework creates a new fixture object for each
    // test, so selection, text and callbacks never carry over.
    std::unique_ptr<PluginSearch> panel = makePanel();
};

TEST_F (PluginSearchPanel, downSkipsEveryHeaderAndNeitherEndWraps)
{
    // The starting selection counts as visited, because the first press already moves away from
    // it. The loop below collects the rows that may be selected: 1, 2, 4, 5, 7, 9, 10, 12, 14, 16
    // and 17.
    std::vector<int> choices, visited { panel->getSelectedRow() };

    for (size_t i = 0; i < panel->getRows().size(); ++i)
        if (panel->getRows()[i].kind != PluginSearch::headerKind)
            choices.push_back ((int) i);

    // Ten moves reach the last choice, so the other 15 presses test the end of the list. Only
    // changes are recorded: wrapping would append row 1 again and break the comparison. Down must
    // still be consumed when it cannot move.
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_TRUE (press (juce::KeyPress::downKey));
        if (panel->getSelectedRow() != visited.back())
            visited.push_back (panel->getSelectedRow());
    }

    EXPECT_EQ (visited, choices);
    EXPECT_EQ (selectedText(), "Vocal chain");

    // Back up to the top: Up from the first choice stays there, under its header.
    for (int i = 0; i < 25; ++i)
        press (juce::KeyPress::upKey);

    EXPECT_EQ (panel->getSelectedRow(), 1);
    EXPECT_EQ (selectedText(), "Zeta Channel");
}

TEST_F (PluginSearchPanel, listKeysActOnlyWithoutShiftCtrlOrAlt)
{
    int chosen = 0;
    panel->onPlugin = [&] (const juce::PluginDescription&) { ++chosen; };

    // Row 1 is a plug-in and is selected from the start, so a Return that ignored its modifier
    // would raise the counter, and such a Down would move to row 2.
    for (const auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        press (juce::KeyPress::downKey, mods);
        EXPECT_EQ (panel->getSelectedRow(), 1) << mods;
        press (juce::KeyPress::returnKey, mods);
        EXPECT_EQ (chosen, 0) << mods;
    }

    // Other keys edit the text, and every edit rebuilds.
    panel->getSearchField().keyPressed (juce::KeyPress ('g', {}, 'g'));
    // The two keys form "ga"; the change messages are then pumped before the rows are read. Verrin
    // Gate matches by name and the Kick preset through Acme Gate, so only the front row is
    // compared.
    panel->getSearchField().keyPressed (juce::KeyPress ('a', {}, 'a'));
    handlePostedMessages();
    EXPECT_EQ (panel->getSearchField().getText(), "ga");
    EXPECT_EQ (describe (panel->getRows()).front(), "H:VERRIN");
    EXPECT_EQ (selectedText(), "Verrin Gate");

    // Without modifiers the same key does choose, which shows that the zero counts above came from
    // the modifiers.
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (chosen, 1);
}

TEST_F (PluginSearchPanel, returnOnNothingFoundOrAHeaderCallsNothing)
{
    int calls = 0;
    panel->onPlugin = [&] (const juce::PluginDescription&) { ++calls; };
    panel->onPreset = [&] (const chainpresets::Preset&) { ++calls; };
    panel->onManage = [&] { ++calls; };

    // Leaves a single header row. Down and Up must not land on it, so Return has no row to act on.
    setQuery (*panel, "nothing like it");
    ASSERT_EQ (panel->getRows().size(), 1u);
    EXPECT_EQ (panel->getSelectedRow(), -1);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::upKey);
    EXPECT_EQ (panel->getSelectedRow(), -1);
    press (juce::KeyPress::returnKey);

    // Covers no selection, the header itself, the first index past the end and one far beyond it;
    // choose() must ignore them all.
    for (const int row : { -1, 0, 1, 1000 })
        panel->choose (row);

    EXPECT_EQ (calls, 0);
}

TEST_F (PluginSearchPanel, choosingWithoutACallOutCallsAtOnceWithTheRowsItem)
{
    // Filled by the callbacks and compared straight after choose() with no message pumping in
    // between, so a callback that was merely posted would leave them empty.
    juce::String plugin, preset;
    panel->onPlugin = [&] (const juce::PluginDescription& d) { plugin = d.createIdentifierString(); };
    panel->onPreset = [&] (const chainpresets::Preset& p) { preset = p.name + " " + p.file.getFileName(); };

    setQuery (*panel, "comp eq");
    // The rows are ACME, ProComp EQ, ZETA, Zeta Channel, the preset header and Vocal chain, so 1
    // is the plug-in and 5 the preset. A fresh SearchWorld gives the same identifier because it is
    // computed from the same strings.
    panel->choose (1);
    EXPECT_EQ (plugin, test::SearchWorld().proComp.createIdentifierString());
    panel->choose (5);
    EXPECT_EQ (preset, "Vocal chain Vocal chain.orvelchain");
}

//==============================================================================
/** The panel in a call-out box on a host component, as the main window opens
    it; the box owns and deletes the panel. */
class PluginSearchCallOut : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        host.setSize (900, 800);
        // The weak pointer has to be taken before the panel moves into the box, as the unique_ptr
        // is empty afterwards. The area is the spot on the host the box points at.
        auto owned = makePanel();
        panel = owned.get();
        box = &juce::CallOutBox::launchAsynchronously (std::move (owned), { 200, 40, 30, 20 }, &host);
        ASSERT_TRUE (panel != nullptr && box != nullptr);
    }

    void TearDown() override
    {
        // Dismissing works through the message loop, so the box must be pumped away while the host
        // still exists. Tests that already closed it find a null pointer and skip the call. The
        // wait is bounded so that a stuck box cannot hang the run.
        if (box != nullptr)
            box->dismiss();

        test::pumpUntil ([this] { return box == nullptr; }, 2000);
        UiKitTest::TearDown();
    }

    /** What a callback saw of the box and the panel when it ran. */
    struct Seen
    {
        // Counts calls instead of storing a flag, so that a callback run twice is noticed.
        int calls = 0;
        bool boxGone = false, panelGone = false;
        juce::String what;
    };

    // Reads the weak pointers at the moment of the call; checked later they would be null in
    // either order. Callbacks capture the fixture and not the panel, which may be deleted by then.
    void record (Seen& seen, const juce::String& what)
    {
        ++seen.calls;
        seen.boxGone = box == nullptr;
        seen.panelGone = panel == nullptr;
        seen.what = what;
    }

    juce::Component host;
    // Both pointers become null when their component is deleted, which is how the tests see the
    // box and the panel go.
    juce::Component::SafePointer<PluginSearch> panel;
    juce::Component::SafePointer<juce::CallOutBox> box;
};

TEST_F (PluginSearchCallOut, choosingRunsTheCallbackOnceTheBoxAndThePanelAreGone)
{
    Seen seen;
    panel->onPlugin = [this, &seen] (const juce::PluginDescription& d) { record (seen, d.name); };

    // Only Acme Verb matches, so row 1 is selected and Return chooses it.
    setQuery (*panel, "verb");
    panel->getSearchField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (seen.calls, 0) << "the callback ran while the box was still there";

    ASSERT_TRUE (test::pumpUntil ([&] { return seen.calls > 0; }, 3000));
    // Keeps the loop running a little longer, so that a second, late call would be counted.
    test::pumpFor (50);
    EXPECT_EQ (seen.calls, 1);
    EXPECT_EQ (seen.what, "Acme Verb");
    EXPECT_TRUE (seen.boxGone);
    EXPECT_TRUE (seen.panelGone);
}

TEST_F (PluginSearchCallOut, aClickedPresetArrivesTheSameWay)
{
    Seen seen;
    panel->onPreset = [this, &seen] (const chainpresets::Preset& p) { record (seen, p.name + ": " + p.pluginNames.joinIntoString (",")); };

    setQuery (*panel, "lead");
    // Makes sure the preset is the last row before row 1 is clicked; row 0 is its header.
    ASSERT_EQ (describe (panel->getRows()).back(), "S:Vocal chain|2 plugins: Live Comp, Live EQ");
    panel->listBoxItemClicked (1, test::mouseAt (panel->getList(), {}, {}));

    ASSERT_TRUE (test::pumpUntil ([&] { return seen.calls > 0; }, 3000));
    EXPECT_EQ (seen.what, "Vocal chain: Live Comp,Live EQ");
    EXPECT_TRUE (seen.boxGone && seen.panelGone);
}

TEST_F (PluginSearchCallOut, theManagerButtonClosesTheBoxBeforeItsCallback)
{
    Seen seen;
    panel->onManage = [this, &seen] { record (seen, "manage"); };
    // A plug-in row is selected by default, so this callback would reveal the button choosing that
    // row as well. The click itself is delivered through the message loop.
    panel->onPlugin = [this, &seen] (const juce::PluginDescription&) { record (seen, "plugin"); };

    panel->getManagerButton().triggerClick();

    ASSERT_TRUE (test::pumpUntil ([&] { return seen.calls > 0; }, 3000));
    test::pumpFor (50);
    EXPECT_EQ (seen.calls, 1);
    EXPECT_EQ (seen.what, "manage");
    EXPECT_TRUE (seen.boxGone && seen.panelGone);
}

TEST_F (PluginSearchCallOut, escapeClosesTheBoxWithoutAnyCallback)
{
    Seen seen;
    panel->onPlugin = [this, &seen] (const juce::PluginDescription&) { record (seen, "plugin"); };
    panel->onPreset = [this, &seen] (const chainpresets::Preset&) { record (seen, "preset"); };
    panel->onManage = [this, &seen] { record (seen, "manage"); };

    EXPECT_TRUE (panel->getSearchField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Waits for both pointers, then pumps on, because a callback would only arrive after the box
    // has gone.
    ASSERT_TRUE (test::pumpUntil ([this] { return box == nullptr && panel == nullptr; }, 3000));
    test::pumpFor (50);
    EXPECT_EQ (seen.calls, 0);
}

//==============================================================================
/** The colour in area that differs most from background, compared as
    premultiplied values so that faint edge pixels weigh little. */
juce::Colour mostInked (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    const auto bg = background.getPixelARGB();
    juce::Colour best = background;
    // Below any real distance, so the first pixel is taken even if it equals the background; an
    // empty area returns the background. On equal distances the earlier pixel stays.
    int bestDistance = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto p = c.getPixelARGB();
            // Against a transparent background opaque white scores 4 x 255 = 1020, while white at
            // alpha 64 scores only 4 x 64 = 256. Glyph centres therefore win over faint edges
            // whose colour is less exact.
            const auto distance = std::abs (p.getRed() - bg.getRed()) + std::abs (p.getGreen() - bg.getGreen())
                                  + std::abs (p.getBlue() - bg.getBlue()) + std::abs (p.getAlpha() - bg.getAlpha());
            if (distance > bestDistance)
            {
                best = c;
                bestDistance = distance;
            }
        }

    return best;
}

/** The colour channels alone: antialiased ink seldom covers a pixel fully. */
testing::AssertionResult sameInk (juce::Colour actual, juce::Colour expected)
{
    return closeColour (actual.withAlpha ((juce::uint8) 255), expected.withAlpha ((juce::uint8) 255), 6);
}

class PluginSearchLook : public orvelui::test::UiKitTest, public testing::WithParamInterface<int> {};

TEST_P (PluginSearchLook, headersRowsAndTheSelectionDrawInTheSkinsColours)
{
    // The skin is set before the look and feel is built and before the expected colours are
    // computed, so both refer to the same skin.
    orvelui::setSkin (GetParam());
    orvelui::LookAndFeel lookAndFeel;
    auto panel = makePanel();
    panel->setLookAndFeel (&lookAndFeel);
    const auto image = test::renderComponent (*panel);
    panel->setLookAndFeel (nullptr);

    // Expected colours pass through shown() under the current skin, so one set of literals serves
    // every parameter.
    const auto fill = orvelui::shown (0xff2a2824);
    const auto accent = orvelui::shown (0xffddb66e);
    // The list starts at y = 74, and row n at 74 + n * rowHeight. Both helpers below rely on this,
    // so a change to the panel's layout has to be repeated here.
    const auto listTop = 10 + 20 + 38 + 6;
    const auto rowArea = [&] (int row) { return juce::Rectangle<int> (12, listTop + row * PluginSearch::rowHeight, 360, PluginSearch::rowHeight); };
    // Takes coordinates inside a row: row 1 at 8, 17 reads image pixel x = 20, y = 74 + rowHeight
    // + 17.
    const auto local = [&] (int row, int x, int y) { return image.getPixelAt (12 + x, listTop + row * PluginSearch::rowHeight + y); };

    // The pixel checks depend on these two rows: 1 must be the selected one and 3 the maker's
    // header.
    ASSERT_EQ (panel->getSelectedRow(), 1);
    ASSERT_EQ (panel->getRows()[3].text, "ORVEL AUDIO  (BUILT FOR LIVE)");

    // Headers and unselected rows have no fill; the selected row is filled and outlined in the accent.
    EXPECT_EQ (local (0, 8, 17).getAlpha(), 0);
    EXPECT_EQ (local (2, 8, 17).getAlpha(), 0);
    // Read across the left edge of the selection: x = 8 is plain fill, x = 2 is the outline
    // blended over the fill, and x = 1 is still outside and transparent. At alpha 140 the outline
    // is about 55% accent, so the unmapped red goes from 42 to about 140.
    EXPECT_TRUE (closeColour (local (1, 8, 17), fill));
    EXPECT_TRUE (closeColour (local (1, 2, 17), fill.overlaidWith (accent.withAlpha ((juce::uint8) 140)), 4));
    EXPECT_EQ (local (1, 1, 17).getAlpha(), 0);

    // Header texts: the maker's in the accent, the others dim; a name in the text colour.
    const auto headerInk = [&] (int row) { auto a = rowArea (row); return mostInked (image, a.withTrimmedTop (a.getHeight() - 20).withHeight (16).withTrimmedLeft (6), {}); };
    EXPECT_TRUE (sameInk (headerInk (0), orvelui::shown (0xff6e685e)));
    EXPECT_TRUE (sameInk (headerInk (3), accent));
    // Uses an unselected row, because on the selected one the fill would count as ink against the
    // transparent background.
    EXPECT_TRUE (sameInk (mostInked (image, rowArea (2).withTrimmedLeft (14).withWidth (60), {}), orvelui::shown (0xffeee9e0)));

    // The title, upper case, in the secondary text colour.
    EXPECT_TRUE (sameInk (mostInked (image, { 12, 10, 200, 14 }, {}), orvelui::shown (0xffa9a296)));
}

INSTANTIATE_TEST_SUITE_P (Skins, PluginSearchLook, testing::Values (0, 1, 3));

TEST_F (PluginSearchPanel, brokenEntriesAndLongNamesDrawWithoutFailing)
{
    // 13 characters repeated 5000 times, 65,000 in all, with a character outside ASCII in each
    // repeat.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("Kompressor \xe2\x88\x9e "), 5000);
    // An entry with no text at all, one with huge fields, and one whose category is only a bar.
    // The literal is split after the escape because b and e are hex digits and would otherwise be
    // read as part of it.
    juce::Array<juce::PluginDescription> types { test::searchType ("", "", ""),
                                                  test::searchType (longName, longName, "Fx|" + longName),
                                                  test::searchType (juce::String::fromUTF8 ("\xc3\x9c" "berdrive"), "", "|") };
    std::vector<chainpresets::Preset> presets { test::searchPreset ("", "", {}), test::searchPreset (longName, longName, { longName, "" }) };
    PluginSearch broken ("", std::move (types), { test::searchType ("", "", "") }, std::move (presets));
    broken.setSize (240, 200); // smaller than its nominal layout

    // Each query must leave at least one row, since even a search without matches yields a header.
    // Every state is also drawn, to run the painting code on empty and oversized text.
    for (const char* query : { "", "   ", "\"\"\"", "|", "kompressor \xe2\x88\x9e", "\xc3\x9c" "ber" })
    {
        setQuery (broken, juce::String::fromUTF8 (query));
        EXPECT_FALSE (broken.getRows().empty()) << query;
        EXPECT_TRUE (test::renderComponent (broken).isValid());
    }

    // Spaces alone count as an empty query, so the recent section returns after the searches
    // above.
    setQuery (broken, "   ");
    EXPECT_EQ (describe (broken.getRows()).front(), "H:RECENTLY USED");
    EXPECT_EQ (broken.getRows()[1].text, ""); // the recent without a name is still listed
}

} // namespace
} // namespace tarvik
