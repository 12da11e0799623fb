// The edits a selected strip passes on to the other selected strips of its kind.
#include "mainwindow/GangEdits.h"

#include "engine/AudioEngine.h"
#include "mainwindow/StripSelection.h"
#include "views/BusStripView.h"
#include "views/ChannelStripView.h"

namespace tarvik
{
namespace
{
constexpr float gangMinDb = -60.0f;
constexpr float gangMaxDb = 10.0f;

float gangLevel (float currentDb, float deltaDb)
{
    return juce::jlimit (gangMinDb, gangMaxDb, currentDb + deltaDb);
}
} // namespace

GangEdits::GangEdits (Host& hostToUse, AudioEngine& e, const StripSelection& s)
    : host (hostToUse), engine (e), selection (s)
{
}

void GangEdits::channelFaderMoved (int channel, float deltaDb)
{
    const auto& channelSelection = selection.getChannelSelection();

    if (deltaDb == 0.0f || channelSelection.size() < 2 || ! channelSelection.contains (channel))
        return;

    const auto target = host.mixTarget();

    for (const auto other : channelSelection)
    {
        if (other == channel)
            continue;

        // A hidden partner has no strip and no fader of its own.
        auto* strip = host.findChannelStrip (other);

        if (strip == nullptr)
            continue;

        auto& ch = *engine.channels[other];
        auto& level = target >= 0 && target < engine::numBuses ? ch.sends[target] : ch.faderDb;
        level.store (gangLevel (level.load(), deltaDb));
        strip->refreshMixTarget();
    }
}

void GangEdits::channelToggled (int channel, int which, bool on)
{
    const auto& channelSelection = selection.getChannelSelection();

    if (channelSelection.size() < 2 || ! channelSelection.contains (channel))
        return;

    const auto inUse = juce::jlimit (0, engine.channels.size(), engine.channelsInUse.load());

    for (const auto other : channelSelection)
    {
        if (other == channel || other >= inUse)
            continue;

        auto& ch = *engine.channels[other];

        // A solo kept on a hidden partner would wake when the pair splits
        // and silence every other channel; the engine clears it on pairing
        // for the same reason.
        if (which == MixerActions::soloFlag && ch.hidden.load())
            continue;

        (which == MixerActions::muteFlag ? ch.mute : which == MixerActions::soloFlag ? ch.solo : ch.armed).store (on);

        if (auto* strip = host.findChannelStrip (other))
        {
            strip->getMuteButton().setToggleState (ch.mute.load(), juce::dontSendNotification);
            strip->getSoloButton().setToggleState (ch.solo.load(), juce::dontSendNotification);
            strip->getArmButton().setToggleState (ch.armed.load(), juce::dontSendNotification);
        }
    }
}

void GangEdits::busFaderMoved (int bus, float deltaDb)
{
    const auto& busSelection = selection.getBusSelection();

    if (deltaDb == 0.0f || busSelection.size() < 2 || ! busSelection.contains (bus))
        return;

    for (auto* strip : host.busStrips())
    {
        const auto other = strip->getBusIndex();

        if (other == bus || ! busSelection.contains (other))
            continue;

        auto& level = engine.buses[other]->faderDb;
        level.store (gangLevel (level.load(), deltaDb));
        strip->refreshFader();
    }
}

void GangEdits::busToggled (int bus, int which)
{
    const auto& busSelection = selection.getBusSelection();

    // The bus strip leaves latency to us: its plug-ins switch changes it
    // whether or not other buses follow.
    if (busSelection.size() >= 2 && busSelection.contains (bus) && bus >= 0 && bus < engine::numBuses)
    {
        const auto& source = *engine.buses[bus];
        const auto value = which == MixerActions::busMute ? source.mute.load() : source.chain.fxOff.load();

        for (auto* strip : host.busStrips())
        {
            const auto other = strip->getBusIndex();

            if (other == bus || ! busSelection.contains (other))
                continue;

            auto& target = *engine.buses[other];
            (which == MixerActions::busMute ? target.mute : target.chain.fxOff).store (value);
            strip->refreshRouting();
        }
    }

    engine.mixer().updateLatencyCompensation();
}

} // namespace tarvik
