#include "setup/WingPanel.h"

#include "desks/DeskFactory.h"
#include "ui/Typefaces.h"

namespace tarvik
{

const char* const WingPanel::busyText = "Wait a moment: the desk is still busy with the last step.";

//==============================================================================
void WingPanel::Lines::setLines (std::vector<Line> newLines)
{
    lines = std::move (newLines);
    setSize (getWidth(), (int) lines.size() * lineHeight + padding);
    repaint();
}

void WingPanel::Lines::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    auto y = 4.0f;

    for (const auto& line : lines)
    {
        g.setColour (line.colour);

        if (line.heading)
        {
            orvelui::drawTrackedText (g, line.text.toUpperCase(), { 0.0f, y + 8.0f, width, 16.0f },
                                      orvelui::skinFont (2, 11.0f), 0.08f, juce::Justification::centredLeft);
        }
        else
        {
            g.setFont (orvelui::skinFont (0, 13.5f));
            g.drawText (line.text, juce::Rectangle<float> (0.0f, y, juce::jmax (0.0f, width - 8.0f), (float) lineHeight),
                        juce::Justification::centredLeft, true);
        }

        y += (float) lineHeight;
    }
}

//==============================================================================
WingPanel::WingPanel (juce::PropertySet& settingsToUse, int channels, std::unique_ptr<remote::Desk> driver)
    : settings (settingsToUse), appChannels (channels), desk (std::move (driver))
{
    jassert (desk != nullptr);
    settings.setValue ("remote.family", desk->getName());

    viewport.setViewedComponent (lines.get(), false);
    viewport.setScrollBarsShown (true, false);
    addChildComponent (viewport);

    setSize (defaultWidth, defaultHeight);
    startTimer (repaintIntervalMs);
}

WingPanel::~WingPanel()
{
    stopTimer();
    viewport.setViewedComponent (nullptr, false);

    // Killing a thread blocked in a socket wait ends the whole program, and
    // waiting here would freeze the window for as long as the desk takes:
    // the job keeps running on what it owns and its result is dropped.
    if (job != nullptr)
        Job::adopt (std::move (job));
}

bool WingPanel::isJobRunning() const
{
    return job != nullptr && job->isThreadRunning();
}

bool WingPanel::runJob (Work work)
{
    if (isJobRunning())
        return false;

    job.reset();
    progress->store (0.0f);

    // The safe pointer is made here, on the message thread; the job only
    // copies it and the message thread alone looks through it.
    const juce::Component::SafePointer<WingPanel> self (this);
    ResultPoster post = [self] (std::function<void (WingPanel&)> result)
    {
        juce::MessageManager::callAsync ([self, result = std::move (result)]
                                         {
                                             if (auto* panel = self.getComponent())
                                                 result (*panel);
                                         });
    };

    std::shared_ptr<remote::Desk> driver = remote::makeDesk (desk->getName());
    job = std::make_unique<Job> ([driver, shared = progress, post = std::move (post), work = std::move (work)]
                                 { work (*driver, *shared, post); });
    return job->startThread();
}

juce::String WingPanel::deskFamilyText() const
{
    return remote::deskFamilyName (*desk, chosen);
}

void WingPanel::timerCallback()
{
    repaint();
}

} // namespace tarvik
