#include "views/ChannelStripLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using Rect = juce::Rectangle<int>;

ChannelStripLayout layoutOf (int width, int height, bool stereo, int shown)
{
    ChannelStripLayout::Input input;
    input.width = width;
    input.height = height;
    input.stereo = stereo;
    input.shownSlots = shown;
    input.widthTextWidth = stereo ? 28 : 22;
    input.inputTextWidth = 20;
    return ChannelStripLayout::compute (input);
}

TEST (ChannelStripLayout, aStripOfTheWindowsSizeStacksItsRowsFromBothEnds)
{
    const auto l = layoutOf (100, 700, false, 6);

    EXPECT_EQ (l.name, Rect (8, 8, 84, 46));
    EXPECT_EQ (l.nameLabel, Rect (13, 17, 62, 16));
    EXPECT_EQ (l.widthButton, Rect (57, 35, 30, 14)) << "at the right end of the 74 px row";
    EXPECT_EQ (l.inputButton, Rect (13, 35, 28, 14));
    EXPECT_EQ (l.fxButton, Rect (56, 62, 36, 18));
    EXPECT_EQ (l.pluginsCaption, Rect (8, 62, 48, 18));

    EXPECT_EQ (l.visibleSlots, 6);
    EXPECT_EQ (l.slots[0], Rect (8, 84, 84, 24));
    EXPECT_EQ (l.slots[5], Rect (8, 84 + 5 * 27, 84, 24));

    EXPECT_EQ (l.trimKnob, Rect (13, 251, 32, 32));
    EXPECT_EQ (l.panKnob, Rect (55, 251, 32, 32));
    EXPECT_EQ (l.trimCaption, Rect (8, 285, 42, 12));
    EXPECT_EQ (l.panValue, Rect (50, 296, 42, 14));

    EXPECT_EQ (l.focusButton, Rect (8, 672, 40, 20)) << "at least 40 wide";
    EXPECT_EQ (l.outputButton, Rect (51, 672, 41, 20));
    EXPECT_EQ (l.muteButton, Rect (8, 637, 25, 30));
    EXPECT_EQ (l.soloButton, Rect (37, 637, 25, 30));
    EXPECT_EQ (l.armButton, Rect (66, 637, 26, 30));
    EXPECT_EQ (l.level, Rect (8, 605, 84, 26));

    EXPECT_EQ (l.faderArea, Rect (8, 315, 84, 282));
    EXPECT_EQ (l.scale, Rect (8, 315, 20, 282));
    EXPECT_EQ (l.meter, Rect (32, 330, 8, 252));
    EXPECT_EQ (l.meterLeft, Rect (33, 330, 6, 252)) << "one 6 px bar in the middle of the column";
    EXPECT_TRUE (l.meterRight.isEmpty());
    EXPECT_EQ (l.fader, Rect (42, 309, 40, 294)) << "6 px beyond the area at both ends";
    EXPECT_EQ (l.overlay, Rect (8, 315, 74, 282));
}

TEST (ChannelStripLayout, aStereoStripShowsTwoThinBarsAndMoreSlotsMoveTheKnobsDown)
{
    const auto l = layoutOf (100, 700, true, 10);

    EXPECT_EQ (l.meterLeft, Rect (32, 330 + 4 * 27, 3, 252 - 4 * 27));
    EXPECT_EQ (l.meterRight, Rect (37, 330 + 4 * 27, 3, 252 - 4 * 27)) << "5 px right of L";
    EXPECT_EQ (l.visibleSlots, 10);
    EXPECT_EQ (l.trimKnob.getY(), 251 + 4 * 27);
    EXPECT_EQ (l.level, Rect (8, 605, 84, 26)) << "the bottom rows stay where they were";
}

TEST (ChannelStripLayout, noPartGetsANegativeSizeHoweverSmallTheStrip)
{
    for (const auto width : { 100, 40, 17, 8, 0 })
        for (int height = 700; height >= 0; height -= 7)
            for (const auto stereo : { false, true })
                for (const auto shown : { 6, 10 })
                {
                    const auto l = layoutOf (width, height, stereo, shown);
                    const std::vector<Rect> parts { l.name, l.nameLabel, l.widthButton, l.inputButton, l.pluginsCaption,
                                                    l.fxButton, l.trimKnob, l.panKnob, l.trimCaption, l.panCaption,
                                                    l.trimValue, l.panValue, l.focusButton, l.outputButton, l.muteButton,
                                                    l.soloButton, l.armButton, l.level, l.faderArea, l.scale, l.meter,
                                                    l.meterLeft, l.meterRight, l.fader, l.overlay, l.slots[0], l.slots[9] };

                    for (size_t i = 0; i < parts.size(); ++i)
                        ASSERT_TRUE (parts[i].getWidth() >= 0 && parts[i].getHeight() >= 0)
                            << "part " << i << " of " << width << " x " << height << " is " << parts[i].toString();

                    ASSERT_LE (l.level.getBottom(), juce::jmax (8, height - 8)) << width << " x " << height;
                }

    const auto none = layoutOf (0, 0, true, 10);
    EXPECT_EQ (none.name.getHeight(), 0);
    EXPECT_EQ (none.fader.getHeight(), 12) << "only the 6 px reach above and below an empty area";
}

} // namespace
} // namespace tarvik
