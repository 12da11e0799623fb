#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarvik
{

class AudioEngine;

/** The "Audio I/O setup" page: a patch grid of what every channel, Main L/R
    and every mix hears (Inputs tab) and where they go out (Outputs tab), with
    the buttons that add and remove channels and mixes and put everything
    back one to one.

    Owns its grid, the grid's three frozen panes and the viewport that
    scrolls the grid; the main window's dialog owns the page. The engine must
    outlive it. Message thread only; its 66 ms timer reads the channels'
    peaks without resetting them. */
class AudioIOPanel final : public juce::Component,
                           private juce::Timer
{
public:
    class Grid;
    class Pane;
    class Port;

    static constexpr int defaultWidth = 1100, defaultHeight = 680;
    static constexpr int timerMs = 66;
    static constexpr int messageMs = 5000;
    static constexpr int meterX = 162, meterWidth = 18;
    static constexpr float wheelStep = 240.0f;

    AudioIOPanel (AudioEngine& engine, int tab);
    ~AudioIOPanel() override;

    /** The tab clamped to 0 (Inputs) ..1 (Outputs); clears the selection,
        sets the add buttons, refreshes and lays out again. */
    void setTab (int tab);
    int getTab() const noexcept { return tab; }

    /** After any channel or mix change: the grid's rows, owners and size
        anew, the selection cleared, the buttons and status line updated. */
    void refresh();

    /** The Remove button's text and state, the tab buttons, the status line. */
    void updateButtons();

    /** The status label back to the channel, device and rate summary. */
    void showStatusLine();

    /** Remove: the selected mixes one by one, last selected first (Outputs),
        or the selected channels in one request (Inputs). Nothing when
        nothing is selected. */
    void removeSelected();

    /** "Reset to 1 to 1": Outputs asks onResetOutputs; Inputs puts every
        channel in use on its own input at once and reports onChanged. */
    void resetOneToOne();

    /** One meter step: decays the grid's levels toward the channels' peaks
        and repaints the names column's meter strip when one moved by more
        than 0.002. Returns the area repainted, or nothing. Inputs tab only. */
    std::optional<juce::Rectangle<int>> pollLevels();

    /** The timer's work: the grid message's expiry, then pollLevels. */
    void timerCallback() override;

    /** The status label's text and whether it shows a grid message now. */
    juce::String getStatusText() const { return statusLabel.getText(); }
    bool isShowingMessage() const noexcept { return messageTime != 0; }

    Grid& getGrid() noexcept { return *grid; }
    Pane& getRowHeaders() noexcept { return *rowHeaders; }
    Port& getPort() noexcept { return *port; }

    /** The millisecond clock the message expiry reads; the system's by default. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    // Callbacks, each called only when set.
    std::function<void()> onChanged;
    std::function<void()> onDone;
    std::function<void (bool stereo)> onAddChannel;
    std::function<void()> onAddSeveral;
    std::function<void (juce::Array<int> channels)> onRemoveChannels;
    std::function<void (int channel)> onMakeStereo;
    std::function<void (bool stereo)> onAddMix;
    std::function<void (int bus)> onRemoveMix;
    std::function<void()> onResetOutputs;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* resetTooltip =
        "Inputs: every channel back on its own input (channel 1 on input 1 ...). "
        "Outputs: every channel straight back out of its own output, nothing on Main L/R.";

private:
    void showMessage (const juce::String& text);
    void addPressed (bool stereo);
    void repaintPanes();
    void scrollByWheel (const juce::MouseWheelDetails& wheel);
    void layOutBottomButtons (int bandTop, int band, int c);

    juce::uint32 messageTime = 0;
    AudioEngine& engine;
    int tab = 0;
    juce::TextButton inputsButton { "Inputs" }, outputsButton { "Outputs" }, doneButton { "Done" };
    juce::TextButton addMonoButton, addStereoButton, addSeveralButton { "Add several..." };
    juce::TextButton removeButton { "Remove" }, resetButton { "Reset to 1 to 1" };
    juce::Label statusLabel;
    std::unique_ptr<Grid> grid;
    std::unique_ptr<Pane> rowHeaders, columnHeaders, corner;
    std::unique_ptr<Port> port;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioIOPanel)
};

} // namespace tarvik
