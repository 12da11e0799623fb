#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The one-to-one routing line under the top bar with its two buttons.
    Owned by the main component, which wires the buttons and shows the
    band in one to one mode (RoutingCommands::updateModeBand). Message
    thread. */
class ModeBand final : public juce::Component
{
public:
    static constexpr juce::uint32 fillColour = 0xff141c18;
    static constexpr juce::uint32 lineColour = 0xff1d3a2f;
    static constexpr juce::uint32 textColour = 0xffd6efe5;
    static constexpr const char* lineText = "Plug-ins on a desk: each channel comes in and goes back on the same "
                                            "number. The desk mixes, so the faders here are off and nothing goes "
                                            "to Main.";

    /** Where the buttons and the text go on a band of w by h; no size
        is negative, a band narrower than 44 px has no text box. */
    struct Layout
    {
        juce::Rectangle<int> hide, mixInstead, text;
    };
    static Layout layOut (int w, int h);

    ModeBand();
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton mixInsteadButton { "Mix in Orvel Rack instead" };
    juce::TextButton hideButton { "Hide" };
};

} // namespace tarvik
