#pragma once

#include "routing/QuickSetup.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarvik
{

class AudioEngine;

/** The first-run set-up in three steps: the audio interface, the list of
    channels (started from a template) and where Main L/R and the monitor
    mixes go. "Build my mix" turns the engine into the plan through
    applyQuickSetup; until then the wizard edits only its own controls.

    Owned by the dialog that shows it; the engine must outlive it. Message
    thread only: construction, clicks, the 250 ms timer and the callbacks.
    The wizard neither closes nor resets anything itself: its owner installs
    onBuilt and onClose. */
class QuickSetupWizard : public juce::Component,
                         private juce::Timer
{
public:
    /** Called after the mix was built, with the notes applyQuickSetup
        returned (possibly none). */
    std::function<void (juce::StringArray)> onBuilt;

    /** Called when the wizard is finished: after onBuilt, and by "Skip setup". */
    std::function<void()> onClose;

    /** Builds the controls on the engine's device manager, selects the first
        template, sizes itself 720 by 600, shows step 0 and starts its timer. */
    explicit QuickSetupWizard (AudioEngine& engine);
    ~QuickSetupWizard() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The 250 ms device line update; public so that a test can tick it. */
    void timerCallback() override;

    /** The step shown, 0..2. */
    int getStep() const noexcept { return step; }

    /** The line under the channel list, whether it is drawn as a warning,
        the planned outputs of step 2 and the status line under the device
        chooser, as last drawn. */
    const juce::String& getPlanSummary() const noexcept { return planSummary; }
    bool isPlanShort() const noexcept { return planShort; }
    const juce::StringArray& getOutputLines() const noexcept { return outputLines; }
    const juce::String& getDeviceLine() const noexcept { return deviceLine; }

    /** The real controls, for the owner's focus order and for tests. */
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return *deviceSelector; }
    juce::TextButton& getTemplateButton (int index) noexcept { return *templateButtons.getUnchecked (index); }
    int getNumTemplateButtons() const noexcept { return templateButtons.size(); }
    juce::TextEditor& getChannelList() noexcept { return channelList; }
    juce::ComboBox& getChannelCountBox() noexcept { return channelCountBox; }
    juce::ComboBox& getMainBox() noexcept { return mainBox; }
    juce::ComboBox& getWedgesBox() noexcept { return wedgesBox; }
    juce::ComboBox& getInEarsBox() noexcept { return inEarsBox; }
    juce::ToggleButton& getLivestreamToggle() noexcept { return livestreamToggle; }
    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }

    /** The plan the controls describe now. */
    QuickSetupPlan makePlan() const;

    static constexpr int wizardWidth = 720;
    static constexpr int wizardHeight = 600;

private:
    void showStep (int newStep);
    void applyTemplate (int index);
    void describePlan();
    void next();

    int activeInputs() const;
    int activeOutputs() const;
    int stripsChosen() const;
    juce::String mainOutputText (const QuickSetupPlan& plan) const;
    juce::String busLine (const PlannedBus& bus) const;
    juce::String makeDeviceLine() const;

    void paintStepRow (juce::Graphics&) const;
    void paintOutputsPanel (juce::Graphics&) const;

    AudioEngine& engine;
    int step = 0;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::String deviceLine;
    juce::OwnedArray<juce::TextButton> templateButtons;
    juce::TextEditor channelList;
    juce::ComboBox channelCountBox;
    juce::String planSummary;
    bool planShort = false;
    juce::ComboBox mainBox, wedgesBox, inEarsBox;
    juce::ToggleButton livestreamToggle { "Livestream / recording mix (stereo, follows your faders)" };
    juce::StringArray outputLines;
    juce::TextButton backButton { "Back" }, nextButton { "Next" }, skipButton { "Skip setup" };
    juce::Rectangle<int> header, body, footer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickSetupWizard)
};

} // namespace tarvik
