// The channel layout: how many channels the session uses, stereo pairs and
// the width of a channel's direct out. Message thread only; every field the
// audio thread reads is stored atomically and chain modes change under the
// chain's lock.
#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
/** The chain runs two channels: a pair, or a mono channel with a stereo direct out. */
bool chainIsStereo (bool stereo, int outWidth) noexcept
{
    return stereo || outWidth == 2;
}

bool outputIsStereo (bool stereo, int outWidth) noexcept
{
    return outWidth == 2 || (outWidth == 0 && stereo);
}
} // namespace

void AudioEngine::setChannelCount (int n)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto count = juce::jlimit (0, engine::numChannels, n);
    channelCount.store (count);
    channelsInUse.store (count > 0 ? count : juce::jlimit (0, engine::numChannels, numInputs.load()));
    updateLatencyCompensation();
    resolveKeySources();
    sendChangeMessage();
}

bool AudioEngine::setChannelStereo (int channel, bool stereo, juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isChannelTarget (channel))
        return false;

    auto& record = *channels.getUnchecked (channel);

    if (record.stereo.load() == stereo)
        return true;

    int mode = 2;

    if (stereo)
    {
        if (channel == engine::numChannels - 1 || record.hidden.load())
        {
            error = "There's no next input to pair " + record.name + " with.";
            return false;
        }

        auto& next = *channels.getUnchecked (channel + 1);

        if (next.stereo.load())
        {
            error = next.name + " is already stereo. Make it mono first.";
            return false;
        }

        // A hidden channel has no strip: a solo left on it could not be seen
        // or switched off, and it would come back soloed when the pair splits.
        next.solo.store (false);
        next.hidden.store (true);
        forgetKeySource (keycode::ofChannel (channel + 1));
    }
    else
    {
        if (channel + 1 < engine::numChannels)
            channels.getUnchecked (channel + 1)->hidden.store (false);

        mode = record.outWidth.load() == 2 ? 2 : 1;
    }

    record.chain.setChannelMode (mode);
    record.stereo.store (stereo);

    // Pairing can make the direct out two-sided just as a width change can;
    // the audio then uses the even output of the pair, so the record must say so.
    alignDirectOut (record);

    restartSandboxedSlots (channel);
    updateLatencyCompensation();
    resolveKeySources();
    sendChangeMessage();
    return true;
}

void AudioEngine::setOutputWidth (int channel, int width)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isChannelTarget (channel))
        return;

    auto& record = *channels.getUnchecked (channel);
    const auto newWidth = juce::jlimit (0, 2, width);
    const auto wasStereo = chainIsStereo (record.stereo.load(), record.outWidth.load());
    const auto nowStereo = chainIsStereo (record.stereo.load(), newWidth);

    if (wasStereo != nowStereo)
        record.chain.setChannelMode (nowStereo ? 2 : 1);

    record.outWidth.store (newWidth);
    alignDirectOut (record);

    if (wasStereo != nowStereo)
    {
        restartSandboxedSlots (channel);
        updateLatencyCompensation();
        resolveKeySources();
    }

    sendChangeMessage();
}

void AudioEngine::alignDirectOut (EngineChannel& channel)
{
    const auto out = channel.directOut.load();

    if (out < 0 || ! outputIsStereo (channel.stereo.load(), channel.outWidth.load()))
        return;

    const auto even = out & ~1;
    channel.directOut.store (even + 1 < numOutputs.load() ? even : -1);
}

void AudioEngine::restartSandboxedSlots (int channel)
{
    // A sandbox child was prepared with the old channel layout and cannot
    // change it while it runs; a fresh child takes the new one. restartPlugin
    // never holds the chain while the child starts.
    auto& chain = channels.getUnchecked (channel)->chain;

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (auto* slot = chain.getSlot (i); slot != nullptr && slot->sandboxed != nullptr)
        {
            juce::String ignored; // a slot that cannot restart keeps running as it was
            restartPlugin (channel, i, ignored);
        }
    }
}

} // namespace tarvik
