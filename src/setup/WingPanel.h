#pragma once

#include "desks/Desk.h"
#include "desks/DeskFound.h"
#include "desks/WingStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarvik
{

/** The desk network panel: finds a WING or X32/M32 desk on the network and
    reads, sets up, switches and restores its routing. Owned by the dialog
    window the main component opens it in; message thread, except the body
    of its one job at a time, which runs on a "Desk remote" thread. This file
    holds the parts the panel stands on: the job, the change list, the
    family text and the repaint tick. */
class WingPanel : public juce::Component,
                  private juce::Timer
{
public:
    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 600;
    static constexpr int repaintIntervalMs = 66;

    /** What a refused operation tells the user while a job still runs. */
    static const char* const busyText;

    //==============================================================================
    /** One entry of the change list. */
    struct Line
    {
        juce::String text;
        juce::Colour colour;
        bool heading = false;
    };

    /** The change list shown in the panel's viewport: headings and entries,
        26 px each. Owned by the panel; message thread. */
    class Lines final : public juce::Component
    {
    public:
        static constexpr int lineHeight = 26;
        static constexpr int padding = 8;

        /** Takes the lines, makes itself lines × 26 + 8 high (width kept) and
            repaints. */
        void setLines (std::vector<Line> newLines);
        const std::vector<Line>& getLines() const noexcept { return lines; }

        void paint (juce::Graphics&) override;

    private:
        std::vector<Line> lines;
    };

    //==============================================================================
    /** The thread one desk operation runs on, named "Desk remote"; it calls
        its work once and ends. A job is never stopped from outside nor
        deleted while it runs: the work owns what it touches (its own driver,
        its own link, copies of its inputs, the shared progress), so a panel
        that goes hands its running job to adopt and the job ends on its own
        time-outs. Made and deleted on the message thread. */
    class Job final : public juce::Thread
    {
    public:
        explicit Job (std::function<void()> work);
        /** Waits for the thread to end (it has, unless at shutdown). */
        ~Job() override;

        void run() override;

        /** Keeps a job whose owner went until it ends; ended ones are freed on
            the next adopt or wait. */
        static void adopt (std::unique_ptr<Job> job);
        /** Waits for every adopted job to end and frees it; -1 waits as long
            as they take (shutdown). True when none is left running. */
        static bool waitForAdopted (int timeoutMs = -1);
        /** Adopted jobs still running. */
        static int countAdopted();

    private:
        std::function<void()> work;
    };

    /** Hands a job's result to the panel on the message thread; a panel that
        is gone by then drops it. Any thread. */
    using ResultPoster = std::function<void (std::function<void (WingPanel&)> result)>;
    /** A job's work: a driver of the panel's family made for the job alone,
        the progress 0..1 that the panel paints, and the poster. */
    using Work = std::function<void (const remote::Desk& desk, std::atomic<float>& progress, const ResultPoster& post)>;

    //==============================================================================
    /** Takes the driver, writes its family to "remote.family" so the next
        opening and the desk switch start from it, and starts the 66 ms
        repaint. */
    WingPanel (juce::PropertySet& settings, int appChannels, std::unique_ptr<remote::Desk> desk);
    /** Returns at once: a running job is adopted, never waited for or killed. */
    ~WingPanel() override;

    /** Starts work on a new job (progress set to 0 first). False, with
        nothing started, while the last job still runs. */
    bool runJob (Work work);
    bool isJobRunning() const;

    /** The family word of every text that names the desk: "WING" for a WING
        driver; for the X32 driver "M32" or "X32" from the chosen desk's
        model, "X32 / M32" before one is chosen. */
    juce::String deskFamilyText() const;

    float getProgress() const noexcept { return progress->load(); }
    const remote::Desk& getDesk() const noexcept { return *desk; }
    Lines& getLines() noexcept { return *lines; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    //==============================================================================
    std::function<void()> onClose;
    std::function<void (const juce::String& title, const juce::String& message, bool good)> onResult;
    std::function<void (const std::vector<wing::Strip>&)> onMatchStrips;
    std::function<std::vector<wing::Strip>()> getAppStrips;
    std::function<void (const std::map<int, juce::String>&)> onNameStrips;

    juce::PropertySet& settings;
    int appChannels = 0;
    int page = 0;
    remote::DeskFound chosen;

private:
    void timerCallback() override;

    std::shared_ptr<std::atomic<float>> progress = std::make_shared<std::atomic<float>> (0.0f);
    std::unique_ptr<remote::Desk> desk;
    std::unique_ptr<Lines> lines = std::make_unique<Lines>();
    juce::Viewport viewport;
    std::unique_ptr<Job> job;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WingPanel)
};

} // namespace tarvik
