#pragma once

#include "views/PlaceholderView.h"

#include <functional>
#include <vector>

namespace tarvik
{

/** The home screen over the whole window: sessions, the audio interface,
    the routing mode and the way into the show. Owned by the main component;
    message thread only. */
class WelcomeView final : public PlaceholderView
{
public:
    WelcomeView();

    /** The version the page names. */
    void setVersionText (const juce::String& text);

    /** The input meters: one linear peak per channel in use. */
    void setInputLevels (const std::vector<float>& levels);
    const std::vector<float>& getInputLevels() const noexcept { return inputLevels; }

    std::function<void()> onContinue, onNewSession, onOpen, onVolunteer, onInputsOutputs, onMoreSettings,
        onLearn, onChangeName;
    std::function<void (const juce::File& file)> onOpenRecent;
    std::function<void (const juce::String& deviceKey)> onDeviceChosen;
    std::function<void (double rate)> onSampleRateChosen;
    std::function<void (int samples)> onBufferSizeChosen;
    std::function<void (bool desk)> onModeChosen;

private:
    juce::String versionText;
    std::vector<float> inputLevels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeView)
};

} // namespace tarvik
