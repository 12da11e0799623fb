#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tarvik
{

/** The strip across the top of the main window: the mark and title, the
    area the main window fills with the scene bar, six status boxes
    (SESSION, ROUTING, ELAPSED, CPU, LATENCY, SAFE MODE) and the REC, Learn
    and Menu buttons. Holds no model and never touches the engine: the main
    window pushes its state in and installs its callbacks (an empty callback
    does nothing). Owned by the main component; message thread only. */
class TopBar final : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    /** The show's state the main window pushes on every tenth tick. */
    struct Status
    {
        juce::String sessionName;
        juce::String elapsed;       // "hh:mm:ss"
        double cpuLoad = 0.0;       // 0..1
        double latencyMs = 0.0;
        bool safeMode = false;
        int autoBypassed = 0;
        juce::String deviceName;
        juce::String routingText;
        bool deskMixes = false;
    };

    /** Widths below this lay the bar out compactly (no title). */
    static constexpr int compactBelow = 1380;
    static constexpr int minButtonWidth = 56;
    static constexpr int maxButtonWidth = 92;

    TopBar();

    std::function<void()> onMenu, onSafeModeClick, onElapsedClick, onLearn, onRecord, onRoutingClick;

    /** Stores the record; repaints the bar, only the status group when only
        the boxes changed, or nothing when nothing changed. */
    void setStatus (const Status& newStatus);
    const Status& getStatus() const noexcept { return status; }

    /** The REC button's look: label (the take's time) while recording, else
        "REC"; finishing while the last take's stereo files are made. */
    void setRecordState (bool isRecording, const juce::String& label, bool isFinishing);
    bool isRecording() const noexcept { return recording; }
    bool isFinishing() const noexcept { return finishing; }

    /** Shows or hides the gold dot on the Learn button. */
    void setLearnDot (bool shouldShow);
    bool isLearnDotShown() const noexcept { return learnDot; }

    /** Where the main window places the scene bar. */
    juce::Rectangle<int> getSceneArea() const noexcept { return sceneArea; }

    juce::Rectangle<int> getGroupArea() const noexcept { return groupArea; }
    juce::Rectangle<int> getBrandArea() const noexcept { return brandArea; }
    juce::Rectangle<int> getRoutingArea() const noexcept { return routingArea; }
    juce::Rectangle<int> getElapsedArea() const noexcept { return elapsedArea; }
    juce::Rectangle<int> getSafeModeArea() const noexcept { return safeModeArea; }
    bool isCompact() const noexcept { return compact; }

    juce::TextButton& getMenuButton() noexcept { return menuButton; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getRecordButton() noexcept { return recordButton; }

    /** The six boxes' value texts and colours as they are drawn now. */
    struct Box
    {
        juce::String caption, value;
        juce::Colour colour;
    };
    Box getBox (int index) const;

    /** The dot on the REC button, in its current colour. */
    juce::Colour getRecordDotColour() const;

    /** How many repaints the bar asked for, and the last area (tests and
        benchmarks). */
    int getRepaintRequests() const noexcept { return repaintRequests; }
    juce::Rectangle<int> getLastRepaintArea() const noexcept { return lastRepaintArea; }

    /** The three button widths (REC, Learn, Menu) for these texts' widths
        and the room beside the title: each text + 24 within 56..92, the
        widest shrunk first while the sum and its two gaps exceed
        max(150, avail / 5). */
    static std::array<int, 3> fitButtonWidths (std::array<int, 3> textWidths, int avail);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void askRepaint (juce::Rectangle<int> area);
    void paintBrand (juce::Graphics&);
    void paintGroup (juce::Graphics&);

    Status status;
    juce::TextButton menuButton { "Menu" }, learnButton { "Learn" }, recordButton { "REC" };
    bool recording = false;
    bool finishing = false;
    juce::Rectangle<int> groupArea, safeModeArea, elapsedArea, brandArea, sceneArea, routingArea;
    bool compact = false;
    bool learnDot = false;
    int repaintRequests = 0;
    juce::Rectangle<int> lastRepaintArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace tarvik
