/*
 * Puts overlays over a real host window and checks where the card sits, what closes an overlay and
 * how long it lives. An overlay that closes hides at once but is deleted later from the message
 * loop, so the tests hold it through a SafePointer and call settle() before they expect it gone.
 * The closed counter tells the two ways out apart: a click on the veil or Escape runs onClose, a
 * card's own button does not.
 */
#include "OverlayTestKit.h"

#include "privacy/DetailsCard.h"
#include "privacy/QuestionCard.h"
#include "privacy/ThanksCard.h"

namespace orvel::privacy
{
namespace
{
using test::appInfo;
using test::OverlayTest;

// The colour expected where only the veil lies over the host: the veil's translucent colour
// blended onto the opaque background.
juce::Colour veilOver (juce::uint32 background)
{
    return juce::Colour (background).overlaidWith (juce::Colour (Overlay::veilColour));
}

TEST_F (OverlayTest, theCardSitsCentredWithinTheHostLessThirtyTwoAndFollowsItsSize)
{
    juce::Component sibling;
    host->addAndMakeVisible (sibling);
    auto* overlay = Overlay::show (*host, std::make_unique<DetailsCard> (appInfo), {});
    auto& card = *overlay->getCard();

    // A view added later still stays under the overlay.
    juce::Component later;
    host->addAndMakeVisible (later);
    // JUCE moves a component in front of its siblings but stops below those marked always on top,
    // which is what keeps the overlay last in the child list, and so in front.
    later.toFront (false);
    EXPECT_EQ (host->getIndexOfChildComponent (overlay), host->getNumChildComponents() - 1);
    EXPECT_TRUE (overlay->isAlwaysOnTop());

    struct Size { int width, height; };

    // The card keeps 16 free on every side. At 1000 wide it gets its preferred 760 and sits at x
    // 120. At 333 x 201 it is held to 301 wide and at most 169 high, at x 16.
    for (const auto size : { Size { 1000, 760 }, Size { 1440, 900 }, Size { 700, 500 }, Size { 333, 201 } })
    {
        host->setSize (size.width, size.height);
        EXPECT_EQ (overlay->getBounds(), host->getLocalBounds());

        const auto width = juce::jmin (size.width - 32, card.getPreferredWidth());
        // The height is asked for at the width the card really gets, since narrower text wraps to
        // more lines.
        const auto height = juce::jmin (size.height - 32, card.getPreferredHeight (width));
        EXPECT_EQ (card.getBounds(), juce::Rectangle<int> ((size.width - width) / 2, (size.height - height) / 2, width, height))
            << size.width << " x " << size.height;
    }

    host->setSize (1000, 760);
    const auto image = tarvik::test::renderComponent (*host);
    EXPECT_TRUE (test::closeColour (image.getPixelAt (5, 5), veilOver (test::HostWindow::background)));
    // A point just inside the card's left edge and above its rounded corner, where the bare panel
    // shows.
    EXPECT_TRUE (test::closeColour (image.getPixelAt (card.getX() + 6, card.getBottom() - 24), juce::Colour (colours::cardPanel)));

    overlay->dismiss (false);
}

TEST_F (OverlayTest, aClickOnTheCardKeepsItAndAClickOnTheVeilClosesItWithOnCloseOnce)
{
    int closed = 0;
    auto* overlay = Overlay::show (*host, std::make_unique<QuestionCard>(), [&] { ++closed; });
    juce::Component::SafePointer<Overlay> safe (overlay);
    auto& card = *overlay->getCard();

    // One click lands in the card's side margin and one in its middle. Neither may count as a
    // click on the veil behind it.
    test::clickAt (card, { 10, card.getHeight() / 2 });
    test::clickAt (card, card.getLocalBounds().getCentre());
    settle();
    // Checked before the raw pointer is used again, which would be invalid had a click closed the
    // overlay.
    ASSERT_NE (safe, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (closed, 0);

    // The card starts at least 16 in from every edge, so this point is always on the veil.
    test::clickAt (*overlay, { 8, 8 });
    EXPECT_FALSE (overlay->isVisible()) << "hidden at once";
    EXPECT_EQ (closed, 1);
    settle();
    EXPECT_EQ (safe, nullptr) << "deleted from the message loop";
    EXPECT_EQ (closed, 1);
}

TEST_F (OverlayTest, escapeWithoutModifiersClosesWithOnCloseAndOtherKeysPassOn)
{
    int closed = 0;
    auto* overlay = Overlay::show (*host, std::make_unique<QuestionCard>(), [&] { ++closed; });
    juce::Component::SafePointer<Overlay> safe (overlay);

    const juce::ModifierKeys held[] = { juce::ModifierKeys (juce::ModifierKeys::shiftModifier),
                                        juce::ModifierKeys (juce::ModifierKeys::ctrlModifier),
                                        juce::ModifierKeys (juce::ModifierKeys::altModifier) };

    for (const auto& mods : held)
    {
        // Returning false passes the key on, so shortcuts that combine Escape with a modifier
        // still reach whatever else listens.
        EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
        EXPECT_TRUE (overlay->isVisible());
    }

    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closed, 0);

    // Escape typed while the card holds the focus reaches the overlay through it.
    ASSERT_TRUE (test::pressKey (*overlay->getCard(), juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closed, 1);
    settle();
    EXPECT_EQ (safe, nullptr);
}

TEST_F (OverlayTest, aPushedCardReplacesTheShownOneWhichStaysHiddenOnTheBackStack)
{
    int closed = 0;
    auto* overlay = Overlay::show (*host, std::make_unique<QuestionCard>(), [&] { ++closed; });
    // Two lifetimes are followed here, the overlay's and the first card's, because the first card
    // has to live exactly as long as the overlay once another is pushed over it.
    juce::Component::SafePointer<Overlay> safe (overlay);
    juce::Component::SafePointer<Card> first (overlay->getCard());

    overlay->pushCard (std::make_unique<ThanksCard> (false));
    auto* thanks = dynamic_cast<ThanksCard*> (overlay->getCard());
    ASSERT_NE (thanks, nullptr);
    EXPECT_EQ (overlay->getNumStackedCards(), 1);
    ASSERT_NE (first, nullptr) << "kept: its callback may still be running";
    EXPECT_FALSE (first->isVisible());
    // The stacked card is taken out of the overlay as well as hidden, so it can receive neither
    // clicks nor the focus.
    EXPECT_EQ (first->getParentComponent(), nullptr);
    EXPECT_EQ (thanks->getBounds(), Overlay::cardBounds (*thanks, overlay->getWidth(), overlay->getHeight()));
    EXPECT_TRUE (thanks->isVisible());

    // The card's own OK closes without onClose; the stacked card goes too.
    test::click (thanks->getOkButton());
    EXPECT_FALSE (overlay->isVisible());
    settle();
    EXPECT_EQ (safe, nullptr);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (closed, 0);
}

TEST_F (OverlayTest, lateCallsAfterTheOverlayWentDoNothing)
{
    int closed = 0;
    auto* overlay = Overlay::show (*host, std::make_unique<ThanksCard> (true), [&] { ++closed; });
    juce::Component::SafePointer<Overlay> safe (overlay);
    // A copy of the callback, since the card that holds the original is deleted together with the
    // overlay.
    const auto close = overlay->getCard()->close;

    overlay->dismiss (true);
    // The overlay still exists here because its deletion is only posted, so this second call is
    // valid.
    overlay->dismiss (true);
    EXPECT_EQ (closed, 1) << "a second dismiss finds onClose spent";
    settle();
    EXPECT_EQ (safe, nullptr);

    close(); // the card's close callback, kept past its overlay
    settle();
    EXPECT_EQ (closed, 1);

    // A host deleted under an open overlay takes the overlay with it.
    auto* orphan = Overlay::show (*host, std::make_unique<ThanksCard> (true), [&] { ++closed; });
    juce::Component::SafePointer<Overlay> safeOrphan (orphan);
    host.reset();
    // Gone as soon as the host is, with no settle() needed. The count stays at 1 as well: losing
    // the host is not the user closing the overlay, so onClose does not run.
    EXPECT_EQ (safeOrphan, nullptr);
    settle();
    EXPECT_EQ (closed, 1);
}

} // namespace
} // namespace orvel::privacy
