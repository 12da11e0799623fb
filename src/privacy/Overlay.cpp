/*
 * Covers a host component with a veil, centres one card on it and ends itself when dismissed. The
 * constructor attaches the overlay to its host; adopt gives a card the close callback that leads
 * back to dismiss, and size changes run from parentSizeChanged through resized to cardBounds. Two
 * paths delete it: dismiss posts the deletion, while the host's own destruction deletes it at
 * once. Posted calls and card callbacks hold SafePointers because the overlay may be gone when
 * they run.
 */
#include "privacy/Overlay.h"

namespace orvel::privacy
{

Overlay* Overlay::show (juce::Component& host, std::unique_ptr<Card> card, std::function<void()> onClose)
{
    return new Overlay (host, std::move (card), std::move (onClose));
}

Overlay::Overlay (juce::Component& hostToCover, std::unique_ptr<Card> firstCard, std::function<void()> closeCallback)
    : host (&hostToCover), card (std::move (firstCard)), onClose (std::move (closeCallback))
{
    setWantsKeyboardFocus (true);

    if (card != nullptr)
        adopt (*card);

    host->addComponentListener (this);
    setVisible (true);
    host->addChildComponent (this);
    setBounds (host->getLocalBounds());
    setAlwaysOnTop (true);
    toFront (true);

    // The card can take the focus only once the overlay is on screen with it.
    juce::Component::SafePointer<Overlay> self (this);
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr && self->card != nullptr && self->isShowing())
            self->card->grabKeyboardFocus();
    });
}

Overlay::~Overlay()
{
    if (host != nullptr)
        host->removeComponentListener (this);
}

void Overlay::adopt (Card& newCard)
{
    juce::Component::SafePointer<Overlay> self (this);
    newCard.close = [self] {
        if (self != nullptr)
            self->dismiss (false);
    };
    // addChildComponent leaves the visibility as it is, so the card is made visible by hand.
    newCard.setVisible (true);
    addChildComponent (newCard);
}

void Overlay::pushCard (std::unique_ptr<Card> newCard)
{
    if (newCard == nullptr)
        return;

    if (card != nullptr)
    {
        removeChildComponent (card.get());
        card->setVisible (false);
        backStack.push_back (std::move (card));
    }

    card = std::move (newCard);
    adopt (*card);
    // The overlay's own size has not changed, so nothing else here would give the new card its
    // bounds.
    resized();

    if (isShowing())
        card->grabKeyboardFocus();
}

void Overlay::dismiss (bool runOnClose)
{
    std::function<void()> closeCallback;

    if (runOnClose)
        std::swap (closeCallback, onClose);

    // Deleted from the message loop: the card whose button asked for this
    // is still inside its click.
    juce::Component::SafePointer<Overlay> self (this);
    // A second dismiss posts another of these; it then finds null, and deleting null does nothing.
    juce::MessageManager::callAsync ([self] { delete self.getComponent(); });

    setVisible (false);

    if (closeCallback)
        closeCallback();
}

juce::Rectangle<int> Overlay::cardBounds (Card& shown, int width, int height)
{
    // The width is settled first because the height depends on how the text wraps in it. For a
    // card preferring 760 in an overlay 700 wide: min (668, 760) = 668, at x 16.
    const auto w = juce::jmax (0, juce::jmin (width - margin, shown.getPreferredWidth()));
    const auto h = juce::jmax (0, juce::jmin (height - margin, shown.getPreferredHeight (w)));
    return { (width - w) / 2, (height - h) / 2, w, h };
}

void Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veilColour));
}

void Overlay::resized()
{
    if (card != nullptr)
        card->setBounds (cardBounds (*card, getWidth(), getHeight()));
}

void Overlay::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void Overlay::mouseDown (const juce::MouseEvent& event)
{
    if (card == nullptr || ! card->getBounds().contains (event.getPosition()))
        dismiss (true);
}

bool Overlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        dismiss (true);
        return true;
    }

    return false;
}

void Overlay::componentBeingDeleted (juce::Component& deleted)
{
    // The host goes first (the window closing): nothing would ever delete an
    // overlay left without a parent, so it goes with its host.
    if (&deleted != host)
        return;

    // With host null the destructor skips its own removal. Nothing may touch a member after the
    // delete.
    host->removeComponentListener (this);
    host = nullptr;
    delete this;
}

} // namespace orvel::privacy
