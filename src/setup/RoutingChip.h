#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** One clickable value of the routing window: a rounded box with a small
    down-arrow at its right and one line of text, drawn amber when it needs
    attention (warning) and muted when it is quiet (dimmed). Owned by the
    routing table, which sets its state and its onClick. Message thread only. */
class Chip final : public juce::Button
{
public:
    Chip();

    /** Stores the text and the two flags and repaints; does nothing when all
        three equal what the chip holds already. */
    void setState (const juce::String& newText, bool newWarning, bool newDimmed);

    const juce::String& getText() const noexcept { return text; }
    bool isWarning() const noexcept { return warning; }
    bool isDimmed() const noexcept { return dimmed; }

    /** How many times setState changed the chip (each one repainted it). */
    int getStateChanges() const noexcept { return stateChanges; }

    /** The colour the text is drawn in for the flags, as the skin shows it now. */
    static juce::Colour textColourFor (bool warning, bool dimmed);

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::String text;
    bool warning = false;
    bool dimmed = false;
    int stateChanges = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chip)
};

} // namespace tarvik
