#include "desks/X32Ids.h"
#include "desks/X32State.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
TEST (X32StateTree, anEmptyTreeReadsAsADeskOnRecWithEachBlockOnItsOwnIndex)
{
    const auto s = x32StateFromTree (juce::ValueTree (x32ids::X32Routing));

    EXPECT_EQ (s.routswitch, 0);
    EXPECT_EQ (s.cardChannels, 32);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.rec[(size_t) i], i);
        EXPECT_EQ (s.play[(size_t) i], i);
        EXPECT_EQ (s.card[(size_t) i], i);
    }
    for (auto link : s.links)
        EXPECT_FALSE (link);
    for (const auto& channel : s.channels)
    {
        EXPECT_TRUE (channel.name.isEmpty());
        EXPECT_EQ (channel.source, 0);
    }
}

TEST (X32StateTree, aChannelWithoutSourceListensToItsOwnInputAndStrangeChildrenAreIgnored)
{
    juce::ValueTree tree (x32ids::X32Routing);
    tree.appendChild (juce::ValueTree (x32ids::Ch, { { x32ids::n, 5 }, { x32ids::name, "Vox" } }), nullptr);
    tree.appendChild (juce::ValueTree (x32ids::Ch, { { x32ids::n, 40 }, { x32ids::source, 7 } }), nullptr);
    tree.appendChild (juce::ValueTree ("Other", { { x32ids::n, 6 }, { x32ids::source, 9 } }), nullptr);
    const auto s = x32StateFromTree (tree);

    EXPECT_EQ (s.channels[4].source, 5);
    EXPECT_EQ (s.channels[4].name, "Vox");
    EXPECT_EQ (s.channels[5].source, 0);
}

TEST (X32StateTree, writingAndReadingGivesTheSameState)
{
    X32State s;
    s.rec = { 4, 10, 16, 22 };
    s.play = { 16, 17, 2, 3 };
    s.card = { 4, 10, 20, 21 };
    s.routswitch = 1;
    s.links[7] = true;
    s.channels[31] = { juce::String (juce::CharPointer_UTF8 ("Chor \xc3\xa9")), 17 };
    s.cardChannels = 16;

    const auto tree = x32StateToTree (s);
    EXPECT_TRUE (x32StateToTree (x32StateFromTree (tree)).isEquivalentTo (tree));
    EXPECT_EQ (x32StateFromTree (tree).channels[31].name, s.channels[31].name);
}

TEST (X32Texts, blockSourcesInputsAndAddresses)
{
    EXPECT_EQ (x32BlockSourceName (0), "Local 1-8");
    EXPECT_EQ (x32BlockSourceName (13), "AES50 B 25-32");
    EXPECT_EQ (x32BlockSourceName (19), "Card 25-32");
    EXPECT_EQ (x32BlockSourceName (25), "Aux in 1-6 / Talkback");
    EXPECT_EQ (x32BlockSourceName (26), "value 26");
    EXPECT_EQ (x32BlockSourceName (-1), "value -1");

    EXPECT_EQ (x32InputName (1, 3), "Local 11");
    EXPECT_EQ (x32InputName (9, 8), "AES50 A 48");
    EXPECT_EQ (x32InputName (10, 1), "AES50 B 1");
    EXPECT_EQ (x32InputName (16, 1), "Card 1-8");

    EXPECT_EQ (x32ChannelPath (7, "/config/name"), "/ch/07/config/name");
    EXPECT_EQ (x32ChannelPath (32, "/config/source"), "/ch/32/config/source");
    EXPECT_EQ (x32LinkPath (15), "/config/chlink/31-32");
    EXPECT_EQ (x32RoutingPath ("CARD", 3), "/config/routing/CARD/25-32");
    EXPECT_EQ (x32BlockLabel (2), "17-24");
}

TEST (X32Texts, stereoPairsNeedTheLinkAndTheNextInput)
{
    X32State s;
    for (int n = 1; n <= 32; ++n)
        s.channels[(size_t) n - 1].source = n;
    s.links[0] = true;
    EXPECT_TRUE (isX32StereoPair (s, 1));
    EXPECT_FALSE (isX32StereoPair (s, 2));
    EXPECT_FALSE (isX32StereoPair (s, 3));
    s.channels[1].source = 5;
    EXPECT_FALSE (isX32StereoPair (s, 1));

    s.channels[0].name = "";
    EXPECT_EQ (x32ChannelName (s, 1), "In 1");
    EXPECT_EQ (x32ChannelName (s, 2), "In 2");   // nobody listens to input 2 now
    EXPECT_EQ (x32ChannelForInput (s, 2), 0);
}

} // namespace
} // namespace tarvik::remote
