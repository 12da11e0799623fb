#include "desks/DeskFound.h"
#include "desks/X32State.h"

namespace tarvik::remote
{
namespace
{
constexpr int switchTimeoutMs = 400;
constexpr int queryTimeoutMs = 250;

/** Asks one address and reads its value as a number; false when no answer came. */
bool askInt (OscLink& link, const juce::String& address, int& value)
{
    OscMessage reply;

    if (! link.query (address, reply, queryTimeoutMs))
        return false;

    value = reply.getInt (0);
    return true;
}

juce::String stoppedAt (const juce::String& where)
{
    return "The desk stopped answering (at " + where + ").";
}
} // namespace

bool readX32State (OscLink& link, X32State& state, juce::String& error,
                   const std::function<void (float)>& progress)
{
    state = X32State();
    OscMessage reply;

    if (! link.query (x32SwitchAddress, reply, switchTimeoutMs))
    {
        error = "No answer from an X32 / M32 at " + link.getIp()
              + ". Check the network cable and that the computer is on the same network.";
        return false;
    }

    state.routswitch = reply.getInt (0);

    for (int i = 0; i < 4; ++i)
    {
        const std::pair<const char*, int*> blocks[] = { { "IN", &state.rec[(size_t) i] },
                                                        { "PLAY", &state.play[(size_t) i] },
                                                        { "CARD", &state.card[(size_t) i] } };

        for (const auto& [group, value] : blocks)
        {
            const auto address = x32RoutingPath (group, i);

            if (! askInt (link, address, *value))
            {
                error = stoppedAt (address);
                return false;
            }
        }
    }

    for (int i = 0; i < 16; ++i)
    {
        int linked = 0;

        if (! askInt (link, x32LinkPath (i), linked))
        {
            error = stoppedAt (x32LinkPath (i));
            return false;
        }

        state.links[(size_t) i] = linked != 0;
    }

    for (int n = 1; n <= 32; ++n)
    {
        auto& channel = state.channels[(size_t) n - 1];

        if (! link.query (x32ChannelPath (n, "/config/name"), reply, queryTimeoutMs))
        {
            error = stoppedAt ("channel " + juce::String (n));
            return false;
        }

        // Names come from the desk and go on to strips, banners and sessions.
        channel.name = cleanDeskText (reply.getString());

        const auto sourceAddress = x32ChannelPath (n, "/config/source");

        if (! askInt (link, sourceAddress, channel.source))
        {
            error = stoppedAt (sourceAddress);
            return false;
        }

        if (progress)
            progress ((float) n / 32.0f);
    }

    // The card mode tells how many channels the card carries; a desk without
    // an answer here is read as a 32-channel card, never as a failure.
    int interfaceType = -1;
    askInt (link, "/-prefs/card/UFifc", interfaceType);

    int mode = 0;

    if (askInt (link, interfaceType == 0 ? "/-prefs/card/UFmode" : "/-prefs/card/USBmode", mode))
        state.cardChannels = x32CardChannelsForMode (mode);

    return true;
}

} // namespace tarvik::remote
