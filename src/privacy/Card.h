#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvel::privacy
{

/** The base of every consent card: a rounded panel that wants the keyboard
    focus, knows its preferred size and has a close callback. Owned by the
    overlay that shows it; message thread only. */
class Card : public juce::Component
{
public:
    Card();
    ~Card() override = default;

    /** Set by the overlay that shows the card; the card's own "OK", "Done" and
        close controls call it. May be empty. */
    std::function<void()> close;

    virtual int getPreferredWidth() = 0;
    virtual int getPreferredHeight (int width) = 0;

    /** The panel; subclasses paint their content over it. */
    void paint (juce::Graphics& g) override;

protected:
    /** Calls close when it is set. */
    void requestClose();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Card)
};

} // namespace orvel::privacy
