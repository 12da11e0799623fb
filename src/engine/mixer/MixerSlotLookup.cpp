// Finding a plug-in slot by its unique id, for the user keys and the
// commands that keep a slot's identity across chain edits.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
PluginSlot* findInChain (const PluginChain& chain, const juce::String& uid, int& position)
{
    // Each read takes the chain lock on its own, so an edit may slip in
    // between; a slot fetched is never deleted under the message thread.
    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (auto* slot = chain.getSlot (i); slot != nullptr && slot->uid == uid)
        {
            position = i;
            return slot;
        }
    }

    return nullptr;
}
} // namespace

PluginSlot* Mixer::findSlotByUid (const juce::String& uid, int* target, int* slot)
{
    if (uid.isEmpty())
        return nullptr;

    juce::Array<int> order;
    const auto inUse = juce::jlimit (0, engine::numChannels, channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
        order.add (c);

    for (auto b : getActiveBuses())
        order.add (engine::busTargetBase + b);

    order.add (engine::mainTarget);

    for (auto id : order)
    {
        int position = -1;

        if (auto* found = findInChain (*getChain (id), uid, position))
        {
            if (target != nullptr)
                *target = id;

            if (slot != nullptr)
                *slot = position;

            return found;
        }
    }

    return nullptr;
}

} // namespace tarvik
