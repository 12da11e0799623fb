#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

class SceneManager;

/** The running fade's progress 0..1 on the scene manager's own clock, or -1
    when no fade runs (0 for a fade of no length). */
float sceneFadeProgress (const SceneManager& scenes);

/** Where the show stands in the running order: how many scenes, which one
    is live, which comes next and the running fade, with Back and GO; a click
    on the text opens the running order. Reads everything from the scene
    manager when it paints and keeps no scene data. Owned by the main
    component; the scene manager outlives it. Message thread only. */
class SceneBar final : public juce::Component
{
public:
    explicit SceneBar (SceneManager& scenes);

    /** The text area was clicked: the running order is asked for. */
    std::function<void()> onOpenList;

    /** Enables Back and GO from the model and repaints the bar; the main
        component calls it after every scene change. */
    void refresh();

    /** Recomputes the fade's progress and, only when it changed, repaints the
        last 4 px of the text area. */
    void updateFadeProgress();
    float getFadeProgress() const noexcept { return fadeProgress; }

    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::TextButton& getGoButton() noexcept { return goButton; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    /** What the text area says now (tests). */
    juce::String getHeaderText() const;
    juce::String getMainText() const;
    /** The NEXT part's width on the main line, 0 without a next scene. */
    int getNextWidth() const;

    /** How many repaints the bar asked for, and the last area (tests). */
    int getRepaintRequests() const noexcept { return repaintRequests; }
    juce::Rectangle<int> getLastRepaintArea() const noexcept { return lastRepaintArea; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void askRepaint (juce::Rectangle<int> area);

    SceneManager& scenes;
    juce::TextButton backButton, goButton { "GO" };
    juce::Rectangle<int> textArea;
    float fadeProgress = -1.0f;
    int repaintRequests = 0;
    juce::Rectangle<int> lastRepaintArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneBar)
};

} // namespace tarvik
