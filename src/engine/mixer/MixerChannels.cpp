// The channel layout: how many channels the session uses, stereo pairs, the
// width of a channel's direct out, and a channel back to its defaults.
// Message thread only; every field the audio thread reads is stored
// atomically and chain modes change under the chain's lock.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"
#include "engine/mixer/EngineLevels.h"

namespace tarvik
{

namespace
{
constexpr float sendOffDb = -60.0f; // a send at this level or below is off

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

void Mixer::setChannelCount (int n)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto count = juce::jlimit (0, engine::numChannels, n);
    channelCount.store (count);
    channelsInUse.store (count > 0 ? count : juce::jlimit (0, engine::numChannels, numInputs.load()));
    updateLatencyCompensation();
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
}

bool Mixer::setChannelStereo (int channel, bool stereo, juce::String& error)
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
        engine.chains().forgetKeySource (keycode::ofChannel (channel + 1));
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
    engine.chains().resolveKeySources();
    engine.sendChangeMessage();
    return true;
}

void Mixer::setOutputWidth (int channel, int width)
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
        engine.chains().resolveKeySources();
    }

    engine.sendChangeMessage();
}

void Mixer::alignDirectOut (EngineChannel& channel)
{
    const auto out = channel.directOut.load();

    if (out < 0 || ! outputIsStereo (channel.stereo.load(), channel.outWidth.load()))
        return;

    const auto even = out & ~1;
    channel.directOut.store (even + 1 < numOutputs.load() ? even : -1);
}

void Mixer::restartSandboxedSlots (int channel)
{
    // A sandbox child was prepared with the old channel layout and cannot
    // change it while it runs; a fresh child takes the new one. restartPlugin
    // never holds the chain while the child starts.
    auto& chain = channels.getUnchecked (channel)->chain;

    for (int i = 0; i < chain.getNumSlots(); ++i)
    {
        if (auto* slot = chain.getSlot (i); slot != nullptr && slot->sandboxed != nullptr)
        {
            if (sandboxRestarter != nullptr)
            {
                sandboxRestarter (channel, i);
                continue;
            }

            juce::String ignored; // a slot that cannot restart keeps running as it was
            engine.chains().restartPlugin (channel, i, ignored);
        }
    }
}

void Mixer::resetChannel (int index)
{
    if (! isChannelTarget (index))
        return;

    auto& channel = *channels.getUnchecked (index);
    engine.chains().chainGoing (channel.chain);
    channel.chain.clear();
    channel.chain.fxOff.store (false);
    channel.name = "Input " + juce::String (index + 1);
    channel.colour = channelPairColour (index).getARGB();
    channel.trimDb.store (0.0f);
    channel.faderDb.store (0.0f);
    channel.pan.store (0.0f);
    channel.mute.store (false);
    channel.solo.store (false);
    channel.toMain.store (true);
    channel.directOut.store (-1);
    channel.directOutPre.store (false);
    channel.outWidth.store (0);
    channel.deskChannel.store (0);
    channel.group.store (-1);
    channel.focus = roleAuto;
    channel.stereo.store (false);
    channel.hidden.store (false);
    channel.recallSafe.store (false);
    channel.armed.store (false);
    channel.input.store (-1);
    channel.noInput.store (false);
    channel.chain.setChannelMode (1);

    for (auto& send : channel.sends)
        send.store (sendOffDb);
}

} // namespace tarvik
