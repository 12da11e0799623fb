// Hover help: the card text of a control, where its help is found, the card's
// place, and the rest, click, wheel and held-button rules driven by mouse
// events through the kit's one instance.
#include "ui/HelpCards.h"

#include "support/TestSupport.h"
#include "ui/SkinPalette.h"
#include "ui/UiTestHelpers.h"
#include "views/ViewTestHelpers.h"

namespace orvelui
{
namespace
{
using tarvik::test::mouseAt;

const char* const dragHint = "Drag it \xc2\xb7 double-click to reset";

// Goes through CharPointer_UTF8 because the expected texts hold a middle dot as the two bytes c2
// b7, which juce::String's plain char constructor does not read as UTF-8.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// One row of the table. expected is title, value, help and hint joined by " | ", with the
// separators kept around empty parts, or an empty string where no card is due. make builds the
// control on demand because a unique_ptr in the row could not be copied out of the initialiser
// list.
struct CardTextCase
{
    const char* what;
    std::function<std::unique_ptr<juce::Component>()> make;
    const char* expected;
};

std::unique_ptr<juce::Component> withHelp (std::unique_ptr<juce::Component> c, const char* help)
{
    c->getProperties().set ("help", help);
    return c;
}

std::unique_ptr<juce::Component> gainSlider()
{
    auto slider = std::make_unique<juce::Slider>();
    slider->setName ("Gain");
    // The 0.5 step gives the slider one decimal place, so its value text with the suffix is "2.5
    // dB".
    slider->setRange (0.0, 10.0, 0.5);
    slider->setValue (2.5, juce::dontSendNotification);
    slider->setTextValueSuffix (" dB");
    return slider;
}

TEST (HelpCardText, eachKindOfControlGivesItsTitleValueHelpAndHint)
{
    const std::vector<CardTextCase> cases {
        { "a button's own text is its title, with the click hint",
          [] { return withHelp (std::make_unique<juce::TextButton> ("Mute"), "Silences the channel."); },
          "Mute |  | Silences the channel. | Click" },
        { "a toggle is a button too",
          [] { return withHelp (std::make_unique<juce::ToggleButton> ("Phase"), "Flips the polarity."); },
          "Phase |  | Flips the polarity. | Click" },
        { "a slider shows its value text and the drag hint",
          [] { return withHelp (gainSlider(), "How loud."); },
          "Gain | 2.5 dB | How loud. | Drag it \xc2\xb7 double-click to reset" },
        { "helpHow replaces the drag hint and helpValue the value",
          [] {
              auto c = withHelp (gainSlider(), "How loud.");
              c->getProperties().set ("helpHow", "Scroll to nudge");
              c->getProperties().set ("helpValue", "-inf");
              return c;
          },
          "Gain | -inf | How loud. | Scroll to nudge" },
        { "a combo box asks to choose",
          [] {
              auto c = withHelp (std::make_unique<juce::ComboBox> ("Input"), "Where the channel listens.");
              return c;
          },
          "Input |  | Where the channel listens. | Click to choose" },
        { "helpTitle comes before the text; a plain component has no hint",
          [] {
              auto c = withHelp (std::make_unique<juce::Component> ("meter"), "  Peak level.  ");
              c->getProperties().set ("helpTitle", "Level");
              return c;
          },
          "Level |  | Peak level. | " },
        { "a title of 28 characters stays",
          [] { return withHelp (std::make_unique<juce::TextButton> ("Twenty-eight characters long"), "x"); },
          "Twenty-eight characters long |  | x | Click" },
        { "a title of 29 characters is dropped",
          [] { return withHelp (std::make_unique<juce::TextButton> ("Twenty-nine characters long!!"), "x"); },
          " |  | x | Click" },
        { "without help the tooltip is the help",
          [] {
              auto b = std::make_unique<juce::TextButton> ("Menu");
              b->setTooltip ("Session and settings");
              return std::unique_ptr<juce::Component> (std::move (b));
          },
          "Menu |  | Session and settings | Click" },
        { "without help or tooltip there is no card",
          [] { return std::unique_ptr<juce::Component> (std::make_unique<juce::TextButton> ("Menu")); },
          "" },
    };

    for (const auto& c : cases)
    {
        auto component = c.make();
        EXPECT_EQ (helpTextFor (*component), utf8 (c.expected)) << c.what;
    }
}

TEST (HelpCardText, helpIsFoundUpToThreeAncestorsAboveAndNoFurther)
{
    // levels[0] is the outermost and levels[4] the control, so levels[4 - n] lies n ancestors up;
    // help on levels[0] is four up and out of reach.
    juce::Component levels[5];

    for (int i = 1; i < 5; ++i)
        levels[i - 1].addChildComponent (levels[i]);

    auto& control = levels[4];
    EXPECT_EQ (findHelpTarget (&control), nullptr);
    EXPECT_EQ (findHelpTarget (nullptr), nullptr);

    levels[0].getProperties().set ("help", "four levels up");
    EXPECT_EQ (findHelpTarget (&control), nullptr);

    levels[2].getProperties().set ("help", "the grandparent's");
    EXPECT_EQ (findHelpTarget (&control), &levels[2]);

    levels[1].getProperties().set ("help", "three up");
    levels[3].getProperties().set ("help", "the parent's");
    EXPECT_EQ (findHelpTarget (&control), &levels[3]) << "the nearest wins";

    control.getProperties().set ("help", "its own");
    EXPECT_EQ (findHelpTarget (&control), &control);
}

//==============================================================================
/** A window-sized parent (not on screen) holding a few controls, with the
    kit's help cards installed and the mouse taken as over whatever is asked. */
class HelpCardsTest : public test::UiKitTest
{
protected:
    // Installs the instance, then replaces its mouse check so that the tests need no real pointer.
    // The lambda holds this fixture, so the instance must be removed before the fixture goes, as
    // TearDown does.
    void SetUp() override
    {
        UiKitTest::SetUp();
        installHelpCards();
        cards = HelpCards::instance();
        ASSERT_NE (cards, nullptr);
        cards->mouseIsOver = [this] (juce::Component&) { return mouseOver; };

        top.setSize (800, 600);
        for (auto* b : { &mute, &solo })
        {
            b->setSize (24, 24);
            b->getProperties().set ("help", "Silences the channel.");
            top.addAndMakeVisible (b);
        }
        mute.setTopLeftPosition (100, 100);
        solo.setTopLeftPosition (140, 100);
    }

    // currentModifiers is global to the process, so a button left held would reach the next test.
    // The cards are removed while top and its buttons still exist, as members are destroyed after
    // TearDown.
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        removeHelpCards();
        UiKitTest::TearDown();
    }

    // Hands the event straight to the kit's listener, at a point inside the control and with no
    // button held; it can start the wait but does not end it.
    void move (juce::Component& c) { cards->mouseMove (mouseAt (c, { 2, 2 }, {})); }
    void click (juce::Component& c) { cards->mouseDown (mouseAt (c, { 2, 2 }, tarvik::test::leftButton)); }

    /** A move onto the control and the rest time passing. */
    void rest (juce::Component& c)
    {
        move (c);
        // Calls the timer's callback by hand instead of waiting. The check matters: where a move
        // starts no wait, as with the cards switched off, the callback must not be forced to run.
        if (cards->isTimerRunning())
            cards->timerCallback();
    }

    bool cardShownFor (juce::Component& c) const
    {
        return cards->getShown() == &c && cards->getCard().isVisible();
    }

    // Taken from HelpCards::instance() and not owned; it must not be used once removeHelpCards has
    // run.
    HelpCards* cards = nullptr;
    bool mouseOver = true;
    juce::Component top;
    juce::TextButton mute { "Mute" }, solo { "Solo" };
};

TEST_F (HelpCardsTest, restingOnAControlOpensItsCardInItsWindowAndLeavingClosesIt)
{
    move (mute);
    EXPECT_EQ (cards->getPending(), &mute);
    EXPECT_TRUE (cards->isTimerRunning());
    EXPECT_FALSE (cards->getCard().isVisible());

    cards->timerCallback();
    ASSERT_TRUE (cardShownFor (mute));
    EXPECT_EQ (cards->getCard().getParentComponent(), &top);
    EXPECT_EQ (cards->getCard().getTitle(), "Mute");
    EXPECT_EQ (cards->getCard().getValue(), "");
    EXPECT_EQ (cards->getCard().getBody(), "Silences the channel.");
    EXPECT_EQ (cards->getCard().getHow(), "Click");
    EXPECT_TRUE (cards->getCard().isAlwaysOnTop());

    // More moves on the same control change nothing.
    move (mute);
    EXPECT_TRUE (cardShownFor (mute));
    EXPECT_FALSE (cards->isTimerRunning());

    cards->mouseExit (mouseAt (mute, { -1, -1 }, {}));
    EXPECT_FALSE (cards->getCard().isVisible());
    EXPECT_EQ (cards->getShown(), nullptr);
    EXPECT_EQ (cards->getPending(), nullptr);
}

TEST_F (HelpCardsTest, aClickSuppressesTheCardUntilTheMouseRestsOnAnotherControlAndComesBack)
{
    rest (mute);
    ASSERT_TRUE (cardShownFor (mute));

    click (mute);
    EXPECT_FALSE (cards->getCard().isVisible());
    EXPECT_EQ (cards->getSuppressed(), &mute);

    // The click is remembered after the card has gone: a new move on the same control leaves
    // nothing pending.
    rest (mute);
    EXPECT_FALSE (cards->getCard().isVisible()) << "no card while the mouse stays on the clicked control";
    EXPECT_EQ (cards->getPending(), nullptr);

    // Resting on the neighbour clears the suppression, which is why mute can open again below.
    rest (solo);
    EXPECT_TRUE (cardShownFor (solo));
    EXPECT_EQ (cards->getSuppressed(), nullptr);

    rest (mute);
    EXPECT_TRUE (cardShownFor (mute)) << "back on it after a neighbour";
}

TEST_F (HelpCardsTest, theWheelAHeldButtonAMouseElsewhereAndSwitchingOffShowNothing)
{
    rest (mute);
    cards->mouseWheelMove (mouseAt (mute, { 2, 2 }, {}), {});
    EXPECT_FALSE (cards->getCard().isVisible());
    EXPECT_EQ (cards->getShown(), nullptr);

    // A move without the rest, so that the button can go down between the start of the wait and
    // its end; what counts is the button's state when the callback runs.
    move (solo);
    juce::ModifierKeys::currentModifiers = tarvik::test::leftButton;
    cards->timerCallback();
    EXPECT_FALSE (cards->getCard().isVisible()) << "a button held when the time is up";
    juce::ModifierKeys::currentModifiers = {};

    mouseOver = false;
    rest (mute);
    EXPECT_FALSE (cards->getCard().isVisible()) << "the mouse is no longer over it";
    mouseOver = true;

    HelpCards::setEnabled (false);
    EXPECT_FALSE (HelpCards::isEnabled());
    rest (solo);
    EXPECT_FALSE (cards->getCard().isVisible());
    EXPECT_FALSE (cards->isTimerRunning());

    HelpCards::setEnabled (true);
    rest (solo);
    EXPECT_TRUE (cardShownFor (solo));
    HelpCards::setEnabled (false);
    EXPECT_FALSE (cards->getCard().isVisible()) << "switching off dismisses";
}

TEST_F (HelpCardsTest, aControlDeletedWhileWaitingIsForgotten)
{
    auto gone = std::make_unique<juce::TextButton> ("Gone");
    gone->getProperties().set ("help", "Soon deleted.");
    top.addAndMakeVisible (*gone);
    move (*gone);
    // The control goes while it is still pending, so the callback runs after its target has been
    // destroyed and must not touch it.
    gone.reset();
    cards->timerCallback();
    EXPECT_FALSE (cards->getCard().isVisible());
}

TEST_F (HelpCardsTest, hoveringTheCardItselfShowsNothing)
{
    rest (mute);
    ASSERT_TRUE (cardShownFor (mute));
    auto& card = cards->getCard();
    bool clicks = true, childClicks = true;
    card.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "the card lets every click through";

    move (card);
    EXPECT_FALSE (cards->isTimerRunning());
    EXPECT_TRUE (cardShownFor (mute)) << "the card opens nothing of its own";

    // Even with help of its own and a direct showFor, the card is refused as a target. Dismissing
    // first makes sure that nothing is left from mute.
    card.getProperties().set ("help", "not for the card");
    cards->dismiss();
    cards->showFor (card);
    EXPECT_FALSE (card.isVisible());
    EXPECT_EQ (cards->getShown(), nullptr);
}

TEST_F (HelpCardsTest, aBarInsideAHelpTextStaysInTheBody)
{
    juce::TextButton slot ("Slot");
    // The tooltip holds the same " | " that helpTextFor puts between the parts. Splitting the
    // joined text at each bar would leave just "Valhalla" as the body and "Room: a big hall" as
    // the hint.
    slot.setTooltip ("Valhalla | Room: a big hall | right-click for more");
    slot.setBounds (300, 300, 80, 20);
    top.addAndMakeVisible (slot);

    rest (slot);
    ASSERT_TRUE (cardShownFor (slot));
    EXPECT_EQ (cards->getCard().getTitle(), "Slot");
    EXPECT_EQ (cards->getCard().getBody(), "Valhalla | Room: a big hall | right-click for more");
    EXPECT_EQ (cards->getCard().getHow(), "Click");
}

TEST_F (HelpCardsTest, installingTwiceKeepsOneInstanceAndWithoutOneTheSwitchesDoNothing)
{
    installHelpCards();
    EXPECT_EQ (HelpCards::instance(), cards);

    // From here on the fixture's cards pointer must not be used. The second removal below, and the
    // one in TearDown, find no instance and must do nothing.
    removeHelpCards();
    EXPECT_EQ (HelpCards::instance(), nullptr);
    EXPECT_FALSE (HelpCards::isEnabled());
    HelpCards::setEnabled (true);
    EXPECT_FALSE (HelpCards::isEnabled());
    removeHelpCards();
}

//==============================================================================
class HelpCardPlacement : public HelpCardsTest
{
protected:
    // Opens the card without the rest time and gives its bounds in top's coordinates. Dismissing
    // first makes each call place the card anew, even for the control it was already shown for.
    juce::Rectangle<int> placed (juce::Component& c)
    {
        cards->dismiss();
        cards->showFor (c);
        return cards->getCard().getBounds();
    }
};

TEST_F (HelpCardPlacement, belowAboveOrBesideTheControlAndNeverPastTheWindow)
{
    // The 24 px button ends at y = 124, so the card starts at 124 + 16 + 6 = 146, centred on x =
    // 412.
    mute.setTopLeftPosition (400, 100);
    const auto below = placed (mute);
    const auto h = below.getHeight();
    EXPECT_EQ (below.getWidth(), 280);
    EXPECT_EQ (below.getCentreX(), mute.getBounds().getCentreX());
    EXPECT_EQ (below.getY(), mute.getBottom() + 16 + 6) << "a small control's anchor grows 16 px";
    EXPECT_EQ (h, cards->getCard().heightForWidth (280));

    // Now the button ends at 594 of 600, which leaves no room below, and the card ends at 570 - 16
    // - 6 = 548.
    mute.setTopLeftPosition (400, 600 - 30);
    const auto above = placed (mute);
    EXPECT_EQ (above.getBottom(), mute.getY() - 16 - 6);

    juce::Slider tall;
    tall.getProperties().set ("help", "A long fader.");
    // From 20 to 580 the fader leaves no room above or below. The card goes beside it with an 8 px
    // gap and no growth of the anchor: x = 130 + 8 = 138.
    tall.setBounds (100, 20, 30, 560);
    top.addAndMakeVisible (tall);
    const auto right = placed (tall);
    EXPECT_EQ (right.getX(), tall.getRight() + 8);
    EXPECT_EQ (right.getY(), tall.getY());

    // On the right the card would run from 638 to 918, past the 800 px window, so it ends at 600 -
    // 8 = 592.
    tall.setTopLeftPosition (600, 20);
    const auto left = placed (tall);
    EXPECT_EQ (left.getRight(), tall.getX() - 8) << "no room on the right";
}

TEST_F (HelpCardPlacement, inANarrowWindowTheCardKeepsSixPixelsFromBothEdges)
{
    top.setSize (300, 600);

    for (const auto x : { 0, 140, 276 })
    {
        mute.setTopLeftPosition (x, 100);
        const auto card = placed (mute);
        EXPECT_LE (card.getWidth(), 280) << x;
        EXPECT_GE (card.getX(), 6) << x;
        EXPECT_LE (card.getRight(), 300 - 6) << x;
    }

    // 280 px no longer fit between the margins, so the card shrinks to 188 and x = 6 is the one
    // place left, even though the button, still at 276, is outside the window.
    top.setSize (200, 600);
    const auto card = placed (mute);
    EXPECT_EQ (card.getWidth(), 200 - 12);
    EXPECT_EQ (card.getX(), 6);
}

TEST_F (HelpCardPlacement, aHelpAreaParentAndANearbyLabelJoinTheAnchor)
{
    juce::Component panel;
    panel.setBounds (200, 100, 300, 200);
    top.addAndMakeVisible (panel);
    juce::TextButton knob ("Knob");
    knob.getProperties().set ("help", "Turns.");
    knob.setBounds (10, 10, 40, 40);
    panel.addAndMakeVisible (knob);

    // The knob's bottom is at 50 in the panel and the panel's top at 100 in the window: 150 + 16 +
    // 6 = 172.
    EXPECT_EQ (placed (knob).getY(), 100 + 10 + 40 + 16 + 6) << "a small control in a large parent";

    // With helpArea the whole panel is the anchor, without the 16 px growth: 300 + 6 = 306. The
    // property is removed again so that the next cases start from the knob.
    panel.getProperties().set ("helpArea", true);
    EXPECT_EQ (placed (knob).getY(), panel.getBottom() + 6);
    panel.getProperties().remove ("helpArea");

    juce::Label caption ("caption", "GAIN");
    // The knob's grown anchor ends at 50 + 16 = 66, so the label at 84 is just within reach. It
    // extends the anchor to its own bottom, 96, and the card starts at 100 + 96 + 6 = 202.
    caption.setBounds (10, 50 + 16 + 18, 40, 12);
    panel.addAndMakeVisible (caption);
    EXPECT_EQ (placed (knob).getY(), 100 + caption.getBottom() + 6) << "a label 18 px below the grown anchor";

    caption.setTopLeftPosition (10, 50 + 16 + 19);
    EXPECT_EQ (placed (knob).getY(), 100 + 10 + 40 + 16 + 6) << "19 px is too far";

    juce::Component marked;
    marked.getProperties().set ("isLabel", true);
    marked.setBounds (20, 70, 20, 10);
    panel.addAndMakeVisible (marked);
    // The caption is hidden because it starts at 85, only 5 px below the bottom of marked at 80,
    // and must have no part in the result: 100 + 80 + 6 = 186.
    caption.setVisible (false);
    EXPECT_EQ (placed (knob).getY(), 100 + 80 + 6) << "isLabel counts as a label";

    juce::TextButton big ("Big");
    big.getProperties().set ("help", "Most of the panel.");
    // Covers 140 by 90 of the 300 by 200 panel, against 40 by 40 for the knob, and so takes the
    // panel as its anchor without helpArea.
    big.setBounds (0, 0, 140, 90);
    panel.addAndMakeVisible (big);
    EXPECT_EQ (placed (big).getY(), panel.getBottom() + 6) << "a large control points at its parent";
}

TEST_F (HelpCardsTest, theCardsHeightFollowsItsPartsAndItDrawsItsAccentTab)
{
    auto& card = cards->getCard();
    // The height with help alone is the base for the rest: a title adds 24 px and a hint 22, while
    // the wrapped body must add more than 30.
    card.setTexts ({}, {}, "One line.", {});
    const auto bare = card.heightForWidth (280);
    card.setTexts ("Mute", {}, "One line.", {});
    EXPECT_EQ (card.heightForWidth (280), bare + 24);
    card.setTexts ("Mute", {}, "One line.", "Click");
    EXPECT_EQ (card.heightForWidth (280), bare + 24 + 22);
    card.setTexts ("Mute", {}, juce::String::repeatedString ("A longer sentence that wraps. ", 8), "Click");
    EXPECT_GT (card.heightForWidth (280), bare + 24 + 22 + 30);

    card.setSize (280, card.heightForWidth (280));
    const auto image = tarvik::test::renderComponent (card);
    // 204 of 255 puts the accent at 80 percent over the card's background; the cast picks
    // withAlpha's 0 to 255 overload, not the 0 to 1 one.
    EXPECT_TRUE (test::closeColour (image.getPixelAt (28, 3),
                                   juce::Colour (0xff201d19).overlaidWith (SkinPalette::accent.withAlpha ((juce::uint8) 204)), 12));
    EXPECT_TRUE (test::closeColour (image.getPixelAt (140, 20), juce::Colour (0xff201d19), 8)) << "the top of the gradient";
}

} // namespace
} // namespace orvelui
