#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvik
{

/** Where the main component's rows and columns go: a pure function of the
    component's size and of which optional rows show, so it is tested
    without a window. All rectangles are in component coordinates. */
struct MainLayout
{
    static constexpr int topBarHeight = 72;
    static constexpr int modeBandHeight = 30;
    static constexpr int bannerSlotHeight = 58;
    static constexpr int headerRowHeight = 40;
    static constexpr int userKeysHeight = 50;
    static constexpr int legendHeight = 22;
    static constexpr int masterWidth = 230;
    static constexpr int openAudioWidth = 220, openAudioHeight = 44;

    struct Shown
    {
        bool modeBand = false;
        bool banner = false;
        bool learnPanel = false;
    };

    juce::Rectangle<int> topBar, modeBand, banner, volunteer, home, learnPanel, master;
    juce::Rectangle<int> headerRow, userKeys, stripPanel, viewport, legend, openAudioSettings;

    /** Lays out a component of width by height. */
    static MainLayout compute (int width, int height, Shown shown);
};

} // namespace tarvik
