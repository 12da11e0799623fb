// The plug-in window and its side-chain bar, on a small processor whose
// editor has the size and resizability each case asks for.
#include "engine/kit/FakePlugins.h"
#include "plugins/PluginWindow.h"
#include "support/TestSupport.h"
#include "ui/LookAndFeel.h"
#include "ui/Skins.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** A plug-in with an editor of a chosen size, or none at all. */
class SizedProcessor final : public test::FakePlugin
{
public:
    SizedProcessor (int w, int h, bool resizable, bool withEditor)
        : test::FakePlugin (test::FakeKind::gain, 1.0, {}), width (w), height (h), canResize (resizable),
          ownEditor (withEditor)
    {
    }

    bool hasEditor() const override { return ownEditor; }

    // The caller takes ownership of the returned editor. The editor refers back to this processor,
    // so each test declares the processor before the window and the window is destroyed first.
    juce::AudioProcessorEditor* createEditor() override
    {
        struct Editor final : juce::AudioProcessorEditor
        {
            Editor (SizedProcessor& p) : juce::AudioProcessorEditor (p)
            {
                setResizable (p.canResize, false);
                // JUCE expects an editor to have its size by the end of its constructor.
                setSize (p.width, p.height);
            }
        };

        return new Editor (*this);
    }

    int width, height;
    bool canResize, ownEditor;
};

class PluginWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_DISPLAY();
        orvelui::initUiKit();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    // The default look is a pointer to the fixture's member, so it is cleared before that member
    // is destroyed.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    orvelui::LookAndFeel lookAndFeel;
};

struct BarCase
{
    // Also becomes the test's name, with underscores for the spaces, which GoogleTest does not
    // allow there.
    const char* what;
    int editorWidth, editorHeight;
    bool ownEditor;
    int grownWidth, grownHeight;   // 0: no resize
    // The width is the larger of the editor's and 300; the height is the editor's plus the bar's
    // 34, so 120 by 80 gives 300 by 114.
    int barWidth, barHeight;       // after any resize
};

class WithBarSizes : public PluginWindowTest, public testing::WithParamInterface<BarCase>
{
};

TEST_P (WithBarSizes, theBarIsAtLeast300WideAndFollowsTheEditor)
{
    const auto c = GetParam();
    SizedProcessor processor (c.editorWidth, c.editorHeight, false, c.ownEditor);
    // The close action is followed by the is-keyed query and the picker action; passing these two
    // is what gives the window its bar.
    PluginWindow window (processor, "Vocal  ·  Sized", [] {}, [] { return false; }, [] (juce::Rectangle<int>) {});

    auto* bar = window.getBar();
    ASSERT_NE (bar, nullptr);
    auto& editor = bar->getEditor();

    if (! c.ownEditor)
    {
        EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (&editor), nullptr);
    }

    // Stands for a plug-in that resizes its own editor. No messages are pumped here before the
    // checks, so the bar and the window must follow within this call.
    if (c.grownWidth > 0)
        editor.setSize (c.grownWidth, c.grownHeight);

    EXPECT_EQ (bar->getWidth(), c.barWidth);
    EXPECT_EQ (bar->getHeight(), c.barHeight);
    EXPECT_EQ (editor.getPosition(), juce::Point<int> (0, WithBar::barHeight)) << "at the left, under the bar";
    // The button keeps 10 pixels from the right edge, so a 300 wide bar has it from x 190 to 290.
    // Its 24 pixels of height leave 5 above and 5 below within the bar's 34.
    EXPECT_EQ (bar->getSideChainButton().getBounds(), juce::Rectangle<int> (c.barWidth - 110, 5, 100, 24));
    EXPECT_FALSE (window.isResizable()) << "a window with the bar keeps its size";
    EXPECT_EQ (window.getLocalBounds().getWidth() - window.getContentComponentBorder().getLeftAndRight(), c.barWidth)
        << "the window follows its content";
    EXPECT_EQ (window.getLocalBounds().getHeight() - window.getContentComponentBorder().getTopAndBottom(), c.barHeight);
    EXPECT_FALSE (window.isAlwaysOnTop());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isVisible());
}

INSTANTIATE_TEST_SUITE_P (
    Cases, WithBarSizes,
    testing::Values (BarCase { "narrow", 200, 150, true, 0, 0, 300, 184 },
                     BarCase { "grows", 400, 300, true, 500, 350, 500, 384 },
                     BarCase { "shrinks below the least width", 400, 300, true, 120, 80, 300, 114 }),
    [] (const auto& info) { return juce::String (info.param.what).replaceCharacter (' ', '_').toStdString(); });

TEST_F (PluginWindowTest, aPluginWithoutItsOwnEditorGetsTheGenericEditorUnderTheBar)
{
    // The zero size goes unused, because hasEditor is false and the generic editor brings its own
    // size; the checks below therefore read that size instead of fixed numbers.
    SizedProcessor processor (0, 0, false, false);
    PluginWindow window (processor, "Generic", [] {}, [] { return false; }, [] (juce::Rectangle<int>) {});

    ASSERT_NE (window.getBar(), nullptr);
    auto* generic = dynamic_cast<juce::GenericAudioProcessorEditor*> (&window.getBar()->getEditor());
    ASSERT_NE (generic, nullptr);
    EXPECT_EQ (window.getBar()->getWidth(), juce::jmax (generic->getWidth(), WithBar::minWidth));
    EXPECT_EQ (window.getBar()->getHeight(), generic->getHeight() + WithBar::barHeight);
}

TEST_F (PluginWindowTest, withoutTheSideChainCallbacksTheEditorIsTheContentAndDecidesTheResizing)
{
    for (const auto resizable : { true, false })
    {
        SCOPED_TRACE (resizable ? "resizable editor" : "fixed editor");
        SizedProcessor processor (240, 160, resizable, true);
        PluginWindow window (processor, "Plain", [] {});

        EXPECT_EQ (window.getBar(), nullptr);
        ASSERT_NE (dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent()), nullptr);
        EXPECT_EQ (window.getContentComponent()->getWidth(), 240);
        EXPECT_EQ (window.isResizable(), resizable);
    }
}

TEST_F (PluginWindowTest, theCloseButtonOnlyCallsTheCloseAction)
{
    SizedProcessor processor (200, 100, false, true);
    int closes = 0;
    PluginWindow window (processor, "Close", [&closes] { ++closes; });

    window.closeButtonPressed();

    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (window.isOnDesktop()) << "the creator deletes the window, not the window itself";
    EXPECT_TRUE (window.isVisible());
}

TEST_F (PluginWindowTest, theSideChainButtonFollowsIsKeyedAndOpensThePickerBesideItself)
{
    SizedProcessor processor (200, 100, false, true);
    bool keyed = false;
    std::vector<juce::Rectangle<int>> opened;
    // Both callbacks hold references to locals declared above the window, so these outlive it.
    PluginWindow window (processor, "Keyed", [] {}, [&keyed] { return keyed; },
                         [&opened] (juce::Rectangle<int> area) { opened.push_back (area); });
    auto& button = window.getBar()->getSideChainButton();

    EXPECT_EQ (button.getButtonText(), "SIDECHAIN");
    EXPECT_EQ (button.getTooltip(), "Sidechain: tick the channels, groups or inputs that drive this plug-in "
                                    "(several are added together).");
    EXPECT_FALSE (button.getToggleState());

    keyed = true;
    // Nothing tells the window of the change; it asks the callback on a timer, which runs only
    // while messages are pumped.
    EXPECT_TRUE (test::pumpUntil ([&] { return button.getToggleState(); }, 3000)) << "polled every 250 ms";
    keyed = false;
    EXPECT_TRUE (test::pumpUntil ([&] { return ! button.getToggleState(); }, 3000));

    // triggerClick posts the click as a message, so the picker callback runs during the pumping
    // that follows. The area it gets is in screen coordinates.
    button.triggerClick();
    test::pumpUntil ([&] { return ! opened.empty(); }, 2000);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], button.getScreenBounds());
    EXPECT_FALSE (button.getToggleState()) << "a click does not toggle the button";
}

TEST_F (PluginWindowTest, theBarIsDrawnInTheSkinAndTheSideChainBlueIsTheSameInEverySkin)
{
    SizedProcessor processor (200, 100, false, true);
    PluginWindow window (processor, "Skins", [] {}, [] { return true; }, [] (juce::Rectangle<int>) {});
    auto* bar = window.getBar();
    std::vector<juce::Colour> blues;

    for (int skin = 0; skin < orvelui::numSkins; ++skin)
    {
        SCOPED_TRACE (orvelui::skinName (skin).toStdString());
        orvelui::applySkin (skin, lookAndFeel, { &window });
        const auto image = test::renderComponent (*bar);
        const auto button = bar->getSideChainButton().getBounds();

        // This point is left of the button, which starts at x 190 in this 300 wide bar. The design
        // colour goes through shown(), which turns it into the current skin's; the button's blue
        // below is compared without it.
        EXPECT_EQ (image.getPixelAt (20, 10), orvelui::shown (0xff141311)) << "the bar";
        EXPECT_EQ (window.getBackgroundColour(), orvelui::shown (PluginWindow::backgroundDesign));
        EXPECT_EQ (bar->getSideChainButton().findColour (juce::TextButton::buttonOnColourId), juce::Colour (WithBar::sideChainBlue));
        EXPECT_EQ (bar->getSideChainButton().findColour (juce::TextButton::textColourOnId), juce::Colours::white);
        // Taken 6 pixels inside the button's left edge at half its height, so at (196, 17), and
        // kept for the comparison across skins after the loop.
        blues.push_back (image.getPixelAt (button.getX() + 6, button.getCentreY()));
    }

    // shown() takes no skin argument, so the applied skin is shared state that would reach beyond
    // this test; skin 0 is put back.
    orvelui::applySkin (0, lookAndFeel, { &window });

    for (const auto& colour : blues)
        EXPECT_EQ (colour, blues.front()) << "the lit button is the same blue in every skin";

    // Equal colours alone could all be the same grey, so blue must also exceed red by more than
    // 60.
    EXPECT_GT (blues.front().getBlue(), blues.front().getRed() + 60) << "the lit button is blue";
}

} // namespace
} // namespace tarvik
