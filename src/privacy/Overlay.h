#pragma once

#include "privacy/Card.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvel::privacy
{

/** The veil over the host (the main component) that holds one consent card
    in its centre. Owns itself from show() until dismiss() has posted its
    deletion, and owns its current card and the cards it replaced; deleted
    at once when the host is deleted first. A press on the veil or Escape
    closes it and runs onClose; a card's own close control closes it without.
    Message thread only. */
class Overlay final : public juce::Component,
                      private juce::ComponentListener
{
public:
    /** The veil: near-black at alpha 158 of 255. */
    static constexpr juce::uint32 veilColour = 0x9e050608;
    /** The least room left between the card and the overlay's edges, both sides together. */
    static constexpr int margin = 32;

    /** Shows the card over the whole host, in front of its other children,
        and returns the overlay. onClose runs when the user dismisses it and
        may be empty. The card takes the keyboard focus a moment later. */
    static Overlay* show (juce::Component& host, std::unique_ptr<Card> card, std::function<void()> onClose);

    ~Overlay() override;

    /** Replaces the current card, which is hidden and kept until the overlay
        goes (a callback of the old card may still be running). */
    void pushCard (std::unique_ptr<Card> card);

    /** Hides the overlay at once and posts its deletion; with runOnClose,
        then runs onClose. A second call finds onClose spent and the deletion
        already posted, so it does nothing more. */
    void dismiss (bool runOnClose);

    /** The card shown now; null only while the overlay is being deleted. */
    Card* getCard() const noexcept { return card.get(); }

    /** The cards replaced by pushCard, oldest first. */
    int getNumStackedCards() const noexcept { return (int) backStack.size(); }

    /** Where a card goes in an overlay of that size: at most the size less
        the margin, at most its preferred size, centred. */
    static juce::Rectangle<int> cardBounds (Card& card, int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    Overlay (juce::Component& host, std::unique_ptr<Card> card, std::function<void()> onClose);

    void adopt (Card& newCard);
    void componentBeingDeleted (juce::Component&) override;

    juce::Component* host;
    std::unique_ptr<Card> card;
    std::vector<std::unique_ptr<Card>> backStack;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};

} // namespace orvel::privacy
