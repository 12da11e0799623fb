// The live slider, the value readout and the right-click cover.
#include "views/LiveSlider.h"
#include "views/RightClickCatcher.h"
#include "views/ValueLabel.h"

#include "ViewTestHelpers.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"

namespace tarvik
{
namespace
{
using test::mouseAt;

/** A parent that counts the wheel events that reach it. */
struct WheelParent : juce::Component
{
    // Doesn't call the base class, so the count stops here and the event goes no further up.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// Sets every field, because MouseWheelDetails has no default values and an unset isReversed could
// be anything.
juce::MouseWheelDetails wheel (float dx, float dy)
{
    juce::MouseWheelDetails details;
    details.deltaX = dx;
    details.deltaY = dy;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

class LiveSliderWheel : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setRange (0.0, 100.0);
        // Halfway through the range, so a move in either direction would show and neither end can
        // hide it.
        slider.setValue (50.0, juce::dontSendNotification);
        slider.setBounds (0, 0, 30, 200);
        parent.setBounds (0, 0, 100, 300);
        parent.addAndMakeVisible (slider);
    }

    // Calls the slider's handler directly, at its middle. Whether the parent gets the event is
    // then up to the slider alone.
    void roll (float dx, float dy) { slider.mouseWheelMove (mouseAt (slider, { 15, 100 }, {}), wheel (dx, dy)); }

    // Declared before the slider, so the slider is destroyed first and leaves a parent that still
    // exists.
    WheelParent parent;
    LiveSlider slider;
};

// The larger of the two movements decides: 0.6 sideways against 0.2 upwards is meant for whatever
// scrolls behind the slider, so the value must stay exactly at 50.
TEST_F (LiveSliderWheel, aMostlySidewaysWheelReachesTheParentAndLeavesTheValue)
{
    roll (0.6f, 0.2f);
    EXPECT_EQ (slider.getValue(), 50.0);
    EXPECT_EQ (parent.wheels, 1);
}

// The counterpart with 0.5 upwards against 0.1 sideways. The slider uses this one up, so the
// parent's count is still 0 and the disabled slider's event brings it to 1.
TEST_F (LiveSliderWheel, anUpAndDownWheelMovesTheSliderAndStaysThere)
{
    roll (0.1f, 0.5f);
    EXPECT_GT (slider.getValue(), 50.0);
    EXPECT_EQ (parent.wheels, 0);

    slider.setEnabled (false);
    roll (0.0f, 0.5f);
    EXPECT_EQ (parent.wheels, 1) << "a disabled slider passes the wheel on";
}

//==============================================================================
/** A readout in a window of its own: its editor takes the keyboard focus. */
class ValueLabelEdit : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        ORVEL_REQUIRE_DISPLAY();
        label = std::make_unique<ValueLabel>(); // after the kit filled the theme, as in the program
        label->setText ("-6.0", juce::dontSendNotification);
        label->setBounds (0, 0, 60, 20);
        window.setBounds (100, 100, 60, 20);
        window.addAndMakeVisible (*label);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        // A failed ASSERT in SetUp keeps the test body from running, so no test types into an
        // editor that can't hold the focus. TearDown still runs.
        ASSERT_TRUE (test::grabFocusUntilHeld (window, true));
        // Records each committed text in order, so a test can tell no commit from a commit of the
        // same text.
        label->onCommit = [this] (const juce::String& text)
        {
            commits.add (text);
            return true;
        };
    }

    void open() { test::clickAt (*label, { 30, 10 }); }
    /** Return reaches the label as a message of its editor. */
    void pressReturn()
    {
        // Needs an open editor, so open() has to come first; the pointer would be null otherwise.
        // The label closes the editor only once the message arrives, hence the pumping before
        // anything is checked.
        label->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (test::pumpUntil ([this] { return label->getCurrentTextEditor() == nullptr; })) << "Return closes the editor";
    }

    void TearDown() override
    {
        // Takes the window off the desktop while the label is still its child, then frees the
        // label, which removes itself from the window.
        window.removeFromDesktop();
        label.reset();
        UiKitTest::TearDown();
    }

    juce::Component window;
    std::unique_ptr<ValueLabel> label;
    juce::StringArray commits;
};

// One click must leave the text ready to be typed over. The range 0 to 4 covers the four
// characters of "-6.0" set by the fixture.
TEST_F (ValueLabelEdit, oneClickOpensTheEditorCentredWithTheWholeTextSelected)
{
    EXPECT_EQ (label->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::IBeamCursor));
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (label->isEditableOnSingleClick());
    EXPECT_TRUE (label->isEditableOnDoubleClick());
    EXPECT_FALSE (label->doesLossOfFocusDiscardChanges());

    open();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 4));
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::backgroundWhenEditingColourId), Theme::well);
    EXPECT_EQ (label->findColour (juce::Label::outlineWhenEditingColourId), Theme::accent);
}

// Return alone isn't a commit: the text has to differ from what the editor opened with. The second
// round changes -6.0 to -3 and gets exactly one entry, handed over as typed.
TEST_F (ValueLabelEdit, returnWithoutAChangeCommitsNothingAndWithOneCommitsTheText)
{
    open();
    pressReturn();
    EXPECT_TRUE (commits.isEmpty());

    open();
    label->getCurrentTextEditor()->setText ("-3");
    pressReturn();
    EXPECT_EQ (commits, juce::StringArray ({ "-3" }));
}

// The focus isn't really moved. The label's own setting is passed to hideEditor as its discard
// argument, and because it is false the text is kept and committed. It arrives as plain text,
// whether or not it is a number.
TEST_F (ValueLabelEdit, losingTheFocusCommitsTheTypedText)
{
    open();
    label->getCurrentTextEditor()->setText ("off");
    label->hideEditor (label->doesLossOfFocusDiscardChanges());
    EXPECT_EQ (commits, juce::StringArray ({ "off" }));
}

TEST_F (ValueLabelEdit, theReadoutStyleIsTheKitFontInTextColourWithoutBorder)
{
    styleValueLabel (*label, 10.5f);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 10.5f);
    // Compares the typeface objects themselves, so a different font of the same height would not
    // pass.
    EXPECT_EQ (label->getFont().getTypefacePtr(), orvelui::skinTypeface (1));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), Theme::text);
    EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (0));
}

//==============================================================================
TEST (RightClickCatcher, isHitOnlyWhileTheRightButtonIsHeldAndWherePassThroughRefuses)
{
    RightClickCatcher catcher;
    catcher.setBounds (0, 0, 100, 400);
    int caught = 0;
    catcher.onRightClick = [&caught] (const juce::MouseEvent&) { ++caught; };

    {
        // The catcher's hitTest gets only a position, so the button state must come from the
        // current modifiers, which each scope sets for its own block.
        test::ScopedModifiers none { juce::ModifierKeys() };
        EXPECT_FALSE (catcher.hitTest (10, 10)) << "hovering and other presses go through";
    }
    {
        test::ScopedModifiers left { test::leftButton };
        EXPECT_FALSE (catcher.hitTest (10, 10));
    }
    {
        test::ScopedModifiers right { test::rightButton };
        EXPECT_TRUE (catcher.hitTest (10, 10));

        // Refuses a band from y = 100 up to but not including 200, in the catcher's own
        // coordinates. The hit at 50 shows that the rest stays covered while a band is set.
        catcher.passThrough = [] (juce::Point<int> p) { return p.y >= 100 && p.y < 200; };
        EXPECT_TRUE (catcher.hitTest (10, 50));
        EXPECT_FALSE (catcher.hitTest (10, 150)) << "a loaded insert row below takes its own right-click";
    }

    // The scope with the held button has ended, so here the event itself carries the right button.
    // One press must give exactly one call.
    catcher.mouseDown (mouseAt (catcher, { 10, 50 }, test::rightButton));
    EXPECT_EQ (caught, 1);
}

// The same rule seen from the parent. The point 20, 20 lies inside both children, and
// getComponentAt asks the front one first, so the answer depends on whether the catcher lets
// itself be hit.
TEST (RightClickCatcher, overAStripALeftClickReachesTheControlBelowAndARightClickTheCatcher)
{
    juce::Component strip;
    strip.setBounds (0, 0, 100, 400);
    // getComponentAt finds nothing in an invisible component, and the strip has no parent or
    // window that would show it.
    strip.setVisible (true);
    juce::TextButton below;
    below.setBounds (10, 10, 80, 30);
    strip.addAndMakeVisible (below);
    RightClickCatcher catcher;
    catcher.setBounds (strip.getLocalBounds());
    // Added last, so it lies in front of the button and covers the whole strip. In the other order
    // the button would take the right-click too.
    strip.addAndMakeVisible (catcher);

    {
        test::ScopedModifiers left { test::leftButton };
        EXPECT_EQ (strip.getComponentAt (20, 20), &below);
    }
    {
        test::ScopedModifiers right { test::rightButton };
        EXPECT_EQ (strip.getComponentAt (20, 20), &catcher);
    }
}

} // namespace
} // namespace tarvik
