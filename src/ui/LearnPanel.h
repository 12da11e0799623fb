#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvelui
{

/** One card of the learn panel: a title, a sentence under it and numbered
    steps. A lesson marked new is raised and captioned with this version. */
struct Lesson
{
    juce::String title;
    juce::String summary;
    juce::StringArray steps;
    bool isNew = false;
};

/** The kit's in-app guide: a scrolling column of lesson cards under a 56 px
    header with the program's mark, "Learn " and the product name, and a
    close cross. Owns its lessons; the owner makes it when the user opens
    Learn, sets onClose and deletes it once closed. Opaque. Message thread only. */
class LearnPanel final : public juce::Component
{
public:
    static constexpr int headerHeight = 56;
    static constexpr int firstCardY = 64;
    static constexpr int cardX = 14, cardGap = 10, bottomMargin = 14;
    static constexpr int newCardExtra = 68, cardExtra = 52, stepGap = 8;
    static constexpr int closeSize = 28, closeInset = 9;
    static constexpr float wheelStep = 240.0f;

    static constexpr float summarySize = 12.5f, summarySpacing = 1.4f;
    static constexpr float stepSize = 12.0f, stepSpacing = 1.35f;

    LearnPanel (juce::String productName, juce::String version, std::vector<Lesson> lessons);

    /** Called when a click is released inside the close cross; the owner
        closes the panel (the panel only asks). */
    std::function<void()> onClose;

    /** Places every card for the current scroll offset at width and returns
        the content height (offset + the last card's bottom + 14). */
    int layoutCards (int width);

    /** Wrapped height in pixels (rounded) of text in font at width, with
        lines spacing times the font height apart; 0 for an empty text. */
    static int wrappedHeight (const juce::String& text, const juce::Font& font, float width, float spacing);

    const std::vector<Lesson>& getLessons() const noexcept { return lessons; }
    const std::vector<juce::Rectangle<int>>& getCardBounds() const noexcept { return cards; }
    juce::Rectangle<int> getCloseArea() const noexcept { return closeArea; }
    int getScrollOffset() const noexcept { return scrollOffset; }
    int getContentHeight() const noexcept { return contentHeight; }
    /** True while the mouse is inside the close cross (drawn brighter). */
    bool isCloseHot() const noexcept { return closeHot; }
    /** The header's title, "Learn " and the product name. */
    juce::String getTitle() const { return "Learn " + productName; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    int maxScroll() const noexcept { return juce::jmax (0, contentHeight - getHeight()); }
    void setCloseHot (bool hot);
    /** The wrapped heights of each lesson's summary and steps at width,
        measured again only when the width changes. */
    void measureTexts (int width);
    void paintCard (juce::Graphics&, size_t index, juce::Rectangle<int> card) const;
    void paintHeader (juce::Graphics&) const;

    juce::String productName, version;
    std::vector<Lesson> lessons;
    std::vector<juce::Rectangle<int>> cards;
    std::vector<std::vector<int>> textHeights; // per lesson: the summary's, then each step's
    int measuredWidth = -1;
    juce::Rectangle<int> closeArea;
    int scrollOffset = 0, contentHeight = 0;
    bool closeHot = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnPanel)
};

} // namespace orvelui
