#include "desks/DeskFound.h"
#include "desks/X32State.h"
#include "desks/X32Ids.h"

namespace tarvik::remote
{

juce::String x32BlockSourceName (int value)
{
    static const char* const names[] = {
        "Local 1-8", "Local 9-16", "Local 17-24", "Local 25-32",
        "AES50 A 1-8", "AES50 A 9-16", "AES50 A 17-24", "AES50 A 25-32", "AES50 A 33-40", "AES50 A 41-48",
        "AES50 B 1-8", "AES50 B 9-16", "AES50 B 17-24", "AES50 B 25-32", "AES50 B 33-40", "AES50 B 41-48",
        "Card 1-8", "Card 9-16", "Card 17-24", "Card 25-32",
        "Out 1-8", "Out 9-16", "P16 1-8", "P16 9-16", "Aux 1-6 / Monitor", "Aux in 1-6 / Talkback"
    };

    if (value >= 0 && value < (int) juce::numElementsInArray (names))
        return names[value];

    return "value " + juce::String (value);
}

juce::String x32BlockLabel (int block)
{
    return juce::String (8 * block + 1) + "-" + juce::String (8 * block + 8);
}

const char* x32BlockName (int block)
{
    static const char* const names[] = { "1-8", "9-16", "17-24", "25-32" };
    return names[juce::jlimit (0, 3, block)];
}

juce::String x32RoutingPath (const char* group, int block)
{
    return juce::String ("/config/routing/") + group + "/" + x32BlockName (block);
}

int x32InputNumber (int value, int position)
{
    if (value >= 0 && value <= 3)
        return position + 8 * value;
    if (value >= 4 && value <= 9)
        return position + 8 * value - 32;
    if (value >= 10 && value <= 15)
        return position + 8 * value - 80;
    return position;
}

juce::String x32InputName (int value, int position)
{
    const auto number = juce::String (x32InputNumber (value, position));

    if (value >= 0 && value <= 3)
        return "Local " + number;
    if (value >= 4 && value <= 9)
        return "AES50 A " + number;
    if (value >= 10 && value <= 15)
        return "AES50 B " + number;
    return x32BlockSourceName (value);
}

int x32CardBlocks (const X32State& state)
{
    return juce::jlimit (0, 4, state.cardChannels / 8);
}

int x32ChannelForInput (const X32State& state, int k)
{
    for (int c = 1; c <= 32; ++c)
        if (state.channels[(size_t) c - 1].source == k)
            return c;
    return 0;
}

juce::String x32ChannelName (const X32State& state, int k)
{
    const auto c = x32ChannelForInput (state, k);

    if (c > 0 && state.channels[(size_t) c - 1].name.isNotEmpty())
        return state.channels[(size_t) c - 1].name;

    return "In " + juce::String (k);
}

bool isX32StereoPair (const X32State& state, int k)
{
    if (k % 2 == 0)
        return false;

    const auto c = x32ChannelForInput (state, k);

    return c % 2 == 1 && c < 32
        && state.links[(size_t) (c - 1) / 2]
        && state.channels[(size_t) c].source == k + 1;
}

juce::String x32ChannelPath (int n, const char* suffix)
{
    return "/ch/" + juce::String (n).paddedLeft ('0', 2) + suffix;
}

juce::String x32LinkPath (int pair)
{
    return "/config/chlink/" + juce::String (2 * pair + 1) + "-" + juce::String (2 * pair + 2);
}

int x32CardChannelsForMode (int mode)
{
    static const int channels[] = { 32, 16, 8, 8, 8, 2 };
    return mode >= 0 && mode < (int) juce::numElementsInArray (channels) ? channels[mode] : 32;
}

juce::ValueTree x32StateToTree (const X32State& state)
{
    using namespace x32ids;
    juce::ValueTree root (X32Routing);
    root.setProperty (routswitch, state.routswitch, nullptr);
    root.setProperty (cardChannels, state.cardChannels, nullptr);

    for (int i = 0; i < 4; ++i)
    {
        root.setProperty (rec[i], state.rec[(size_t) i], nullptr);
        root.setProperty (play[i], state.play[(size_t) i], nullptr);
        root.setProperty (card[i], state.card[(size_t) i], nullptr);
    }

    for (int i = 0; i < 16; ++i)
        root.setProperty (link[i], state.links[(size_t) i], nullptr);

    for (int k = 1; k <= 32; ++k)
    {
        juce::ValueTree ch (Ch);
        ch.setProperty (n, k, nullptr);
        ch.setProperty (name, state.channels[(size_t) k - 1].name, nullptr);
        ch.setProperty (source, state.channels[(size_t) k - 1].source, nullptr);
        root.appendChild (ch, nullptr);
    }

    return root;
}

X32State x32StateFromTree (const juce::ValueTree& tree)
{
    using namespace x32ids;
    X32State state;
    state.routswitch = (int) tree.getProperty (routswitch, 0);
    state.cardChannels = (int) tree.getProperty (cardChannels, 32);

    for (int i = 0; i < 4; ++i)
    {
        state.rec[(size_t) i] = (int) tree.getProperty (rec[i], i);
        state.play[(size_t) i] = (int) tree.getProperty (play[i], i);
        state.card[(size_t) i] = (int) tree.getProperty (card[i], i);
    }

    for (int i = 0; i < 16; ++i)
        state.links[(size_t) i] = (bool) tree.getProperty (link[i], false);

    for (const auto& ch : tree)
    {
        if (! ch.hasType (Ch))
            continue;

        const auto k = (int) ch.getProperty (n, 0);

        if (k < 1 || k > 32)
            continue;

        auto& channel = state.channels[(size_t) k - 1];
        // The settings file can be edited by hand: a name is cleaned like one from the desk.
        channel.name = cleanDeskText (ch.getProperty (name).toString());
        channel.source = (int) ch.getProperty (source, k);
    }

    return state;
}

} // namespace tarvik::remote
