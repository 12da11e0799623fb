#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvel::privacy
{

/*  The card kit's four controls, painted in the kit's fixed colours; all show
    the pointing-hand cursor. Each is owned by the card that holds it;
    message thread only. */

/** A wide rounded button: primary is filled with the accent, secondary is outlined. */
class ChoiceButton final : public juce::Button
{
public:
    ChoiceButton (const juce::String& text, bool primary);

    bool isPrimary() const noexcept { return primary; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool primary;
};

/** Coloured text, underlined under the mouse or with the keyboard focus. */
class Link final : public juce::Button
{
public:
    Link (const juce::String& text, float fontHeight);

    /** The text's width in the link's font, rounded up, plus 2. */
    int getIdealWidth() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    float fontHeight;
};

/** A pill switch: a 52 by 30 track centred in the control, its knob at 3
    (off) or 25 (on) pixels from the track's left. */
class Switch final : public juce::ToggleButton
{
public:
    Switch();

    /** The track, centred in the control. */
    juce::Rectangle<float> getTrack() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** An 18-pixel tick box with its text from x 28. */
class Tick final : public juce::ToggleButton
{
public:
    explicit Tick (const juce::String& text);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

} // namespace orvel::privacy
