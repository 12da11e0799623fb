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

HeaderRowLayout HeaderRowLayout::compute (int width, int height, const std::vector<int>& selectorTextWidths,
                                          int routingTextWidth, int paletteSize)
{
    HeaderRowLayout layout;
    const auto y = 4;
    const auto h = juce::jmax (0, height - 8);
    auto x = selectorsLeft;

    for (const auto textW : selectorTextWidths)
    {
        const auto w = juce::jlimit (selectorMinWidth, selectorMaxWidth, textW + selectorPadding);
        layout.selectors.push_back ({ x, y, w, h });
        x += w + selectorGap;
    }

    if (! selectorTextWidths.empty())
        x -= selectorGap;

    x += addBusGap;
    layout.addBus = { x, y, juce::jlimit (0, addBusWidth, width - x), h };

    // From the right edge, each taking at most what is left.
    auto right = width;
    const auto take = [&right] (int wanted) {
        const auto w = juce::jlimit (0, juce::jmax (0, right), wanted);
        right -= w;
        return w;
    };

    auto w = take (countWidth);
    layout.channelCount = { right, y, w, h };
    right -= buttonGap;
    w = take (audioIOWidth);
    layout.audioIO = { right, y, w, h };
    right -= buttonGap;
    w = take (juce::jlimit (routingMinWidth, routingMaxWidth, routingTextWidth + routingPadding));
    layout.routingMode = { right, y, w, h };
    right -= swatchesGap;

    const auto swatchesW = swatchWidth * paletteSize + swatchesExtra;
    layout.swatches = { right - swatchesW, y, swatchesW, h };
    layout.swatchesVisible = layout.swatches.getX() > layout.addBus.getRight() + 16;
    return layout;
}

int StripLayout::contentWidthFor (int channelStrips, int busStrips)
{
    return busStrips > 0 ? stripPitch * channelStrips + 128 + stripPitch * busStrips
                         : stripPitch * channelStrips + addTileWidth;
}

int StripLayout::insertRowsFor (int containerHeight, int longestChain)
{
    const auto fit = juce::jlimit (minInsertRows, maxInsertRows, (containerHeight - 618) / 27 + 6);
    const auto wanted = juce::jlimit (minInsertRows, maxInsertRows, 1 + longestChain);
    return juce::jmin (fit, wanted);
}

StripLayout StripLayout::compute (int viewportWidth, int viewportHeight, int channelStrips, int busStrips, int longestChain)
{
    StripLayout layout;
    layout.contentWidth = contentWidthFor (channelStrips, busStrips);
    layout.containerWidth = juce::jmax (1, layout.contentWidth);
    const auto scrolls = layout.contentWidth > viewportWidth;
    layout.containerHeight = juce::jmax (1, scrolls ? viewportHeight - 14 : viewportHeight);
    layout.insertRows = insertRowsFor (layout.containerHeight, longestChain);
    return layout;
}

} // namespace tarvik
