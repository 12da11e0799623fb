#pragma once

#include "routing/DeskGuide.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

/** The "Desk setup" window's content: a fixed header with the guide's title
    and intro, the scrolling checklist (Body) and a footer with a hint and
    "Done". Owns the guide, the body, the viewport and the button; the main
    component's dialog owns the view. Message thread only. */
class DeskGuideView final : public juce::Component
{
public:
    static constexpr int defaultWidth = 620, defaultHeight = 680;
    static constexpr int headerHeight = 104, footerHeight = 64;
    static constexpr int doneWidth = 110, doneHeight = 36, doneTop = 14, sideMargin = 24;
    static constexpr const char* footerHint = "Click a step to tick it off.";
    static constexpr const char* goBackHeading = "IF THE LAPTOP STOPS";

    /** The checklist: the note box, the numbered steps that a click ticks or
        unticks (the ticks are never stored) and the box on how to go back to
        the desk alone. Reads the guide it is given, which must outlive it. */
    class Body final : public juce::Component
    {
    public:
        static constexpr float circleSize = 28.0f, textIndent = 46.0f;

        Body (const DeskGuide& guide, juce::String note);

        /** Lays every text out for the width, takes that width and the
            height the content needs, and returns the height. */
        int layOut (int width);

        void paint (juce::Graphics&) override;
        /** Flips the tick of the step under the mouse; clicks elsewhere do nothing. */
        void mouseUp (const juce::MouseEvent&) override;
        /** A skin change: the texts are laid out again in the new colours. */
        void lookAndFeelChanged() override;

        const juce::String& getNote() const noexcept { return note; }
        int countSteps() const noexcept { return (int) ticked.size(); }
        bool isTicked (int step) const noexcept { return step >= 0 && step < countSteps() && ticked[(size_t) step]; }
        /** Where a step is drawn; empty outside the steps or before layOut. */
        juce::Rectangle<float> getStepBox (int step) const;
        juce::Rectangle<float> getNoteBox() const noexcept { return noteBox; }
        juce::Rectangle<float> getClosingBox() const noexcept { return closingBox; }

    private:
        struct StepLayout
        {
            juce::TextLayout title, text;
            juce::Rectangle<float> box;
        };

        void paintStep (juce::Graphics&, int index) const;
        void paintClosing (juce::Graphics&) const;

        const DeskGuide& guide;
        juce::String note;
        std::vector<StepLayout> steps;
        std::vector<bool> ticked;
        juce::TextLayout noteLayout, closingLayout;
        juce::Rectangle<float> noteBox, closingBox;

        JUCE_DECLARE_NON_COPYABLE (Body)
    };

    /** Takes the guide over and shows it with the note at the top; 620 by 680. */
    DeskGuideView (DeskGuide guide, juce::String note);
    ~DeskGuideView() override;

    /** "Done": the owner closes the window. */
    std::function<void()> onDone;

    /** The text as one run in one font and colour, wrapped by word to the
        width with no height limit; its size is that of the laid-out lines. */
    static juce::TextLayout layoutText (const juce::String& text, const juce::Font& font, juce::Colour colour, float width);

    void paint (juce::Graphics&) override;
    void resized() override;

    const DeskGuide& getGuide() const noexcept { return guide; }
    Body& getBody() noexcept { return *body; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getDoneButton() noexcept { return doneButton; }

private:
    DeskGuide guide;
    std::unique_ptr<Body> body;
    juce::Viewport viewport;
    juce::TextButton doneButton { "Done" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeskGuideView)
};

} // namespace tarvik
