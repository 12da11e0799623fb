#include "routing/DeskMatching.h"

namespace tarvik
{

std::vector<wing::Strip> collectDeskChannels (const RoutingState& state)
{
    std::vector<wing::Strip> strips;
    const auto inUse = juce::jlimit (0, routing::numChannels, state.channelsInUse);

    for (int i = 0; i < inUse; ++i)
    {
        const auto& c = state.channels[(size_t) i];

        if (c.hidden || c.deskChannel <= 0 || c.directOut < 0)
            continue;

        wing::Strip strip;
        strip.deskChannel = c.deskChannel;
        strip.name = c.name;
        strip.input = state.channelInputIndex (i);
        strip.inputStereo = c.stereo;
        strip.output = c.directOut;
        strip.outputStereo = c.outputStereo();
        strips.push_back (strip);
    }

    return strips;
}

RoutingResult matchStripsToDesk (RoutingState& state, const std::vector<wing::Strip>& deskChannels, int numIns,
                                 int numOuts)
{
    RoutingResult result;

    juce::int64 needed = 0;
    for (const auto& entry : deskChannels)
        needed += entry.inputStereo ? 2 : 1;

    const auto strips = (int) juce::jlimit ((juce::int64) 1, (juce::int64) routing::numChannels, needed);

    for (int i = routing::numChannels - 1; i >= 0; --i)
    {
        juce::String ignored;
        state.setChannelStereo (i, false, ignored);
    }

    state.setChannelCount (strips);

    int h = 0;

    for (const auto& entry : deskChannels)
    {
        if (h > routing::numChannels - 1)
        {
            result.notes.add ("Not enough strips for desk channel " + juce::String (entry.deskChannel));
            break;
        }

        if (entry.inputStereo)
        {
            juce::String error;

            if (! state.setChannelStereo (h, true, error))
                result.notes.add (error);
        }

        auto& c = state.channels[(size_t) h];
        c.name = entry.name.isNotEmpty() ? entry.name : "Ch " + juce::String (entry.deskChannel);
        c.deskChannel = entry.deskChannel;

        if (fitsInside (entry.input, entry.inputStereo, numIns))
        {
            c.input = entry.input;
        }
        else
        {
            c.input = -1;
            result.notes.add (c.name + ": input " + juce::String ((juce::int64) entry.input + 1)
                              + " isn't on this interface");
        }

        c.noInput = false;
        state.setOutputWidth (h, entry.outputStereo == entry.inputStereo ? 0 : (entry.outputStereo ? 2 : 1));

        const auto out = entry.outputStereo && entry.output >= 0 ? (entry.output & ~1) : entry.output;

        if (fitsInside (out, entry.outputStereo, numOuts))
        {
            c.directOut = out;
            ++result.channelsReturned;
        }
        else
        {
            c.directOut = -1;
            result.notes.add (c.name + ": output " + juce::String ((juce::int64) entry.output + 1)
                              + " isn't on this interface");
        }

        c.directOutPre = true;
        c.toMain = false;
        ++result.channelsRouted;
        h += entry.inputStereo ? 2 : 1;
    }

    for (int i = h; i < routing::numChannels; ++i)
    {
        state.channels[(size_t) i].directOut = -1;
        state.channels[(size_t) i].deskChannel = 0;
    }

    state.main.outLeft = state.main.outRight = state.main.input = -1;

    for (int b = 0; b < routing::numBuses; ++b)
    {
        if (state.isBusInUse (b))
        {
            state.buses[(size_t) b].outLeft = -1;
            state.buses[(size_t) b].outRight = -1;
        }
    }

    result.summary = juce::String (result.channelsRouted) + " strips match the desk: "
                     + juce::String (result.channelsReturned) + " return to it.";
    return result;
}

} // namespace tarvik
