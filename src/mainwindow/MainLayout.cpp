#include "mainwindow/MainLayout.h"

namespace tarvik
{

MainLayout MainLayout::compute (int width, int height, Shown shown)
{
    MainLayout layout;
    juce::Rectangle<int> rest (0, 0, juce::jmax (0, width), juce::jmax (0, height));
    layout.home = rest;

    layout.topBar = rest.removeFromTop (topBarHeight);

    if (shown.modeBand)
        layout.modeBand = rest.removeFromTop (modeBandHeight);

    if (shown.banner)
        layout.banner = rest.removeFromTop (bannerSlotHeight).withTrimmedLeft (24).withTrimmedRight (24)
                            .withTrimmedTop (12).withHeight (46);

    layout.volunteer = rest;

    if (shown.learnPanel)
        layout.learnPanel = rest.removeFromRight (juce::jmin (width / 3, 360, rest.getWidth()));

    // The master column: 24 from the right, 16 down, 32 shorter.
    const auto masterW = juce::jlimit (0, rest.getWidth(), juce::jmin (masterWidth, rest.getWidth() - 48));
    layout.master = juce::Rectangle<int> (rest.getRight() - 24 - masterW, rest.getY() + 16, masterW,
                                          juce::jmax (0, rest.getHeight() - 32));

    // The strip column, from x 24 to 20 left of the master column, as tall as it.
    const auto columnRight = juce::jmax (24, layout.master.getX() - 20);
    auto column = juce::Rectangle<int> (24, rest.getY() + 16, columnRight - 24, juce::jmax (0, rest.getHeight() - 32));

    layout.headerRow = column.removeFromTop (headerRowHeight);
    column.removeFromTop (8);
    layout.userKeys = column.removeFromTop (userKeysHeight);
    column.removeFromTop (10);
    layout.legend = column.removeFromBottom (legendHeight);
    column.removeFromBottom (10);
    layout.stripPanel = column;
    layout.viewport = layout.stripPanel.reduced (12);

    const auto& panel = layout.stripPanel;
    layout.openAudioSettings = { panel.getX() + (panel.getWidth() - openAudioWidth) / 2,
                                 panel.getY() + (panel.getHeight() - openAudioHeight) / 2 + 40,
                                 openAudioWidth, openAudioHeight };
    return layout;
}

} // namespace tarvik
