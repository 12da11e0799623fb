#pragma once

#include "views/PlaceholderView.h"

#include <functional>
#include <vector>

namespace tarvik
{

/** The window's one notice banner under the top bar: a tone, a headline, a
    detail line, up to a few action buttons and a countdown. Owned by the main
    component; message thread only. */
class RouteBanner final : public PlaceholderView
{
public:
    static constexpr int neutral = 0, good = 1, problem = 2;

    struct Action
    {
        juce::String label;
        std::function<void()> callback;
    };

    RouteBanner();

    /** Shows a notice in place of the current one; seconds 0 keeps it until closed. */
    void show (int tone, const juce::String& headline, const juce::String& detail,
               std::vector<Action> actions, int seconds);

    /** Called when the banner shows or hides. */
    std::function<void()> onVisibilityChanged;

    const juce::String& getHeadline() const noexcept { return headline; }

private:
    juce::String headline, detail;
    std::vector<Action> actions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RouteBanner)
};

} // namespace tarvik
