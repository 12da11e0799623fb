// Bringing buses into use, taking them out and switching them between mix and
// group. Message thread only. The audio thread mixes a bus only while its
// in-use flag is set, so that flag is set last when a bus comes and cleared
// first when it goes.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
constexpr float sendOffDb = -60.0f;
}

int Mixer::addBus (const juce::String& name, bool stereo, bool preFader)
{
    JUCE_ASSERT_MESSAGE_THREAD

    int index = -1;

    for (int b = 0; b < engine::numBuses && index < 0; ++b)
        if (! buses.getUnchecked (b)->inUse.load())
            index = b;

    if (index < 0)
        return -1;

    // An earlier user of the same index may have left anything behind.
    auto& bus = *buses.getUnchecked (index);
    bus.name = name;
    bus.stereo.store (stereo);
    bus.preFader.store (preFader);
    bus.faderDb.store (0.0f);
    bus.mute.store (false);
    bus.outLeft.store (-1);
    bus.outRight.store (-1);
    bus.group.store (false);
    bus.input.store (-2);
    engine.chains().chainGoing (bus.chain);
    bus.chain.clear();
    bus.chain.fxOff.store (false);

    for (auto* channel : channels)
        channel->sends[index].store (sendOffDb);

    bus.inUse.store (true);
    engine.sendChangeMessage();
    return index;
}

void Mixer::removeBus (int bus)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (bus < 0 || bus >= engine::numBuses)
        return;

    auto& record = *buses.getUnchecked (bus);
    record.inUse.store (false);
    record.group.store (false);
    engine.chains().chainGoing (record.chain);
    record.chain.clear();

    engine.chains().forgetKeySource (keycode::ofBus (bus));

    for (auto* channel : channels)
    {
        channel->sends[bus].store (sendOffDb);
        int assigned = bus;
        channel->group.compare_exchange_strong (assigned, -1);
    }

    // The slots that it keyed stop asking for its tap at once.
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
}

void Mixer::setBusIsGroup (int bus, bool group)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (bus < 0 || bus >= engine::numBuses)
        return;

    auto& record = *buses.getUnchecked (bus);

    if (group)
    {
        record.stereo.store (true);
        record.group.store (true);
    }
    else
    {
        record.group.store (false);

        for (auto* channel : channels)
        {
            int assigned = bus;
            channel->group.compare_exchange_strong (assigned, -1);
        }
    }

    // A group is processed before Main and the mixes, which changes what it
    // may key and what may key it.
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
}

} // namespace tarvik
