#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik
{

/** The tile after the last channel strip that adds channels: a dashed
    outline with a "+", "Add channel" and a hint, and the buttons "Mono",
    "Stereo" and "Several...". It only draws and reports clicks through its
    on... callbacks. Owned by the main component, which places it after the
    last strip and sets the callbacks. Message thread only. */
class AddTile final : public juce::Component
{
public:
    /** The block the tile's contents sit in, centred vertically. */
    static constexpr int blockHeight = 400;
    static constexpr int buttonX = 12, buttonHeight = 28;
    static constexpr int monoY = 76, stereoY = 110, severalY = 144;

    AddTile();

    /** The top of the centred block: half the height minus half of
        min(height, blockHeight). */
    static int blockTop (int height) noexcept;

    std::function<void()> onMono, onStereo, onSeveral;

    juce::TextButton& getMonoButton() noexcept { return monoButton; }
    juce::TextButton& getStereoButton() noexcept { return stereoButton; }
    juce::TextButton& getSeveralButton() noexcept { return severalButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::TextButton monoButton { "Mono" }, stereoButton { "Stereo" }, severalButton { "Several..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddTile)
};

} // namespace tarvik
