// The realtime mixer: one device block on the audio thread, cut into
// sub-blocks no longer than the prepared block. Nothing here allocates,
// locks (other than the chains' try-enter) or waits.
#include "engine/AudioEngine.h"

#include "engine/mixer/EngineLevels.h"

namespace tarvik
{

namespace
{
const float* deviceInput (const float* const* inputs, int numInputs, int index, int offset) noexcept
{
    if (inputs == nullptr || index < 0 || index >= numInputs || inputs[index] == nullptr)
        return nullptr;

    return inputs[index] + offset;
}

// Takes the answers of the sandboxed slots the chains wait for, round by
// round: each chain runs on to its next sandboxed slot and hands that child
// its chunk before the next chain's answer is awaited, so the children work
// side by side and a block waits about as long as its slowest chain.
// Compacts waiting in place.
void finishWaitingChains (PluginChain** waiting, int count) noexcept
{
    while (count > 0)
    {
        int still = 0;

        for (int i = 0; i < count; ++i)
            if (waiting[i]->resumeProcess())
                waiting[still++] = waiting[i];

        count = still;
    }
}
} // namespace

void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputChannels,
                                                    float* const* outputs, int numOutputChannels, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    // Flush-to-zero and denormals-are-zero for this block, restored after it.
    const juce::ScopedNoDenormals noDenormals;
    processBlock (inputs, numInputChannels, outputs, numOutputChannels, numSamples);
    deviceBlocks.fetch_add (1, std::memory_order_relaxed);
}

void AudioEngine::processBlock (const float* const* inputs, int numInputChannels,
                                float* const* outputs, int numOutputChannels, int numSamples) noexcept
{
    const auto block = juce::jmax (1, juce::jmin (maxBlock.load(), outputBuffer.getNumSamples()));
    const auto inUse = juce::jlimit (0, engine::numChannels, mixerRoom.channelsInUse.load());
    const auto outs = outputs != nullptr ? juce::jlimit (0, engine::numChannels, numOutputChannels) : 0;
    bool anySolo = false;

    // A hidden channel (the second half of a pair) has no strip, so a solo
    // left on it would silence every other channel with nothing to show why.
    for (int i = 0; i < inUse && ! anySolo; ++i)
    {
        const auto* channel = mixerRoom.channels.getUnchecked (i);
        anySolo = channel->solo.load() && ! channel->hidden.load();
    }

    for (int k = 0; k < outs; ++k)
        if (outputs[k] != nullptr)
            juce::FloatVectorOperations::clear (outputs[k], numSamples);

    for (int offset = 0; offset < numSamples;)
    {
        const auto n = juce::jmin (numSamples - offset, block);
        ++subBlockCounter;
        blockInputs = inputs;
        blockInputCount = numInputChannels;
        blockOffset = offset;

        fillInputTaps (inputs, numInputChannels, offset, n);

        mixerRoom.main.mixBuffer.clear (0, n);
        mixContext = MixContext();
        mixContext.mainLeft = mixerRoom.main.mixBuffer.getWritePointer (0);
        mixContext.mainRight = mixerRoom.main.mixBuffer.getWritePointer (1);

        for (int j = 0; j < engine::numBuses; ++j)
        {
            auto* bus = mixerRoom.buses.getUnchecked (j);

            if (! bus->inUse.load())
                continue;

            bus->mixBuffer.clear (0, n);
            auto& entry = mixContext.buses[j];
            entry.inUse = true;
            entry.stereo = bus->stereo.load();
            entry.preFader = bus->preFader.load();
            entry.group = bus->group.load();
            entry.left = bus->mixBuffer.getWritePointer (0);
            entry.right = entry.stereo ? bus->mixBuffer.getWritePointer (1) : entry.left;
        }

        const auto engineOuts = juce::jmin (outs, outputBuffer.getNumChannels());

        for (int k = 0; k < engineOuts; ++k)
            juce::FloatVectorOperations::clear (outputPointers[k], n);

        mixContext.outputs = outputPointers;
        mixContext.numOutputs = engineOuts;
        mixContext.taps = this;
        mixContext.focusOn = focusOn.load();
        mixContext.leadDipGain = leadDipGain.load (std::memory_order_relaxed);
        mixContext.voiceDipGain = voiceDipGain.load (std::memory_order_relaxed);

        processChannels (inputs, numInputChannels, offset, n, anySolo);
        updateVocalFocus (n);
        processBuses (inputs, numInputChannels, outputs, outs, offset, n);
        handToRecorder (inputs, numInputChannels, offset, n);

        for (int k = 0; k < engineOuts; ++k)
            if (outputs[k] != nullptr)
                juce::FloatVectorOperations::add (outputs[k] + offset, outputPointers[k], n);

        offset += n;
    }

    if (outputsSilenced.load())
        for (int k = 0; k < outs; ++k)
            if (outputs[k] != nullptr)
                juce::FloatVectorOperations::clear (outputs[k], numSamples);
}

void AudioEngine::fillInputTaps (const float* const* inputs, int numInputChannels, int offset, int n) noexcept
{
    const auto inUse = juce::jlimit (0, engine::numChannels, mixerRoom.channelsInUse.load());
    const auto hold = (int) (sampleRate.load (std::memory_order_relaxed) * 0.05);

    for (int c = 0; c < inUse; ++c)
    {
        auto* channel = mixerRoom.channels.getUnchecked (c);

        if (channel->keyed.load (std::memory_order_relaxed))
        {
            channel->keyHold = hold;
        }
        else if (channel->keyHold > 0)
        {
            channel->keyHold -= n;

            if (channel->keyHold <= 0)
                continue;
        }
        else
        {
            continue;
        }

        const auto first = mixerRoom.channelInputIndex (c);
        const auto sides = channel->stereo.load() ? 2 : 1;
        const auto gain = trimToGain (channel->trimDb.load (std::memory_order_relaxed));
        const auto silent = channel->noInput.load();

        for (int side = 0; side < sides; ++side)
        {
            auto* tap = tapBuffer.getWritePointer (2 * c + side);
            const auto* source = silent ? nullptr : deviceInput (inputs, numInputChannels, first + side, offset);

            if (source != nullptr)
                juce::FloatVectorOperations::multiply (tap, source, gain, n);
            else
                juce::FloatVectorOperations::clear (tap, n);
        }
    }
}

void AudioEngine::processChannels (const float* const* inputs, int numInputChannels, int offset, int n, bool anySolo) noexcept
{
    const auto inUse = juce::jlimit (0, engine::numChannels, mixerRoom.channelsInUse.load());
    PluginChain* waiting[engine::numChannels];
    bool soloedOut[engine::numChannels];
    bool started[engine::numChannels];
    int waitingCount = 0;

    // Every channel's chain first runs up to its first sandboxed slot; the
    // strips are finished in channel order once every chain is done, so the
    // mix adds up exactly as one channel after another would.
    for (int c = 0; c < inUse; ++c)
    {
        auto* channel = mixerRoom.channels.getUnchecked (c);
        started[c] = false;

        if (channel->hidden.load())
            continue;

        const float* left = nullptr;
        const float* right = nullptr;

        if (! channel->noInput.load())
        {
            const auto first = mixerRoom.channelInputIndex (c);
            left = deviceInput (inputs, numInputChannels, first, offset);

            if (channel->stereo.load())
                right = deviceInput (inputs, numInputChannels, first + 1, offset);
        }

        soloedOut[c] = anySolo && ! channel->solo.load();
        mixContext.soloedOut = soloedOut[c];
        started[c] = true;

        if (channel->beginProcess (left, right, n, mixContext))
            waiting[waitingCount++] = &channel->chain;
    }

    finishWaitingChains (waiting, waitingCount);

    for (int c = 0; c < inUse; ++c)
    {
        if (! started[c])
            continue;

        mixContext.soloedOut = soloedOut[c];
        mixerRoom.channels.getUnchecked (c)->finishProcess (mixContext);
    }
}

void AudioEngine::processBuses (const float* const* inputs, int numInputChannels, float* const* outputs,
                                int numOutputChannels, int offset, int n) noexcept
{
    auto* mainLeft = mixerRoom.main.mixBuffer.getWritePointer (0);
    auto* mainRight = mixerRoom.main.mixBuffer.getWritePointer (1);

    for (int pass = 0; pass < 2; ++pass)
    {
        // The buses of a pass run their chains side by side, as the channels
        // do, and are finished in order.
        PluginChain* waiting[engine::numBuses];
        bool started[engine::numBuses] {};
        int waitingCount = 0;

        for (int j = 0; j < engine::numBuses; ++j)
        {
            auto* bus = mixerRoom.buses.getUnchecked (j);

            if (! bus->inUse.load())
                continue;

            const auto early = bus->group.load() || ! bus->lateMix.load();

            if (early != (pass == 0))
                continue;

            bus->applyInput (inputs, numInputChannels, offset, n);
            started[j] = true;

            if (bus->beginProcess (n, this, -(j + 1), subBlockCounter))
                waiting[waitingCount++] = &bus->chain;
        }

        finishWaitingChains (waiting, waitingCount);

        for (int j = 0; j < engine::numBuses; ++j)
            if (started[j])
                mixerRoom.buses.getUnchecked (j)->finishProcess (outputs, numOutputChannels, offset,
                                                       pass == 0 ? mainLeft : nullptr, pass == 0 ? mainRight : nullptr);

        if (pass == 0)
        {
            mixerRoom.main.applyInput (inputs, numInputChannels, offset, n);
            mixerRoom.main.process (n, outputs, numOutputChannels, offset, nullptr, nullptr, this, -100,
                                    subBlockCounter);
        }
    }
}

void AudioEngine::handToRecorder (const float* const* inputs, int numInputChannels, int offset, int n) noexcept
{
    auto& writer = recordingRoom.recorder.getDiskWriter();

    if (! writer.isActive())
        return;

    for (int k = 0; k < SessionRecorder::numInputs; ++k)
        recorderTaps[k] = deviceInput (inputs, numInputChannels, k, offset);

    recorderTaps[SessionRecorder::numInputs] = mixerRoom.main.mixBuffer.getReadPointer (0);
    recorderTaps[SessionRecorder::numInputs + 1] = mixerRoom.main.mixBuffer.getReadPointer (1);
    writer.pushBlock (recorderTaps, DiskWriter::numTaps, n);
}

bool AudioEngine::getTap (int sourceCode, int mode, const float*& left, const float*& right, float& gain) noexcept
{
    gain = 1.0f;

    if (sourceCode >= keycode::firstDeviceInput)
    {
        const auto* input = deviceInput (blockInputs, blockInputCount, sourceCode - keycode::firstDeviceInput, blockOffset);

        if (input == nullptr)
            return false;

        left = right = input;
        return true;
    }

    if (sourceCode == keycode::main || (sourceCode <= -1 && sourceCode >= -engine::numBuses))
    {
        auto* bus = sourceCode == keycode::main ? &mixerRoom.main : mixerRoom.buses.getUnchecked (-sourceCode - 1);

        if (! bus->inUse.load() || bus->tapStamp != subBlockCounter
            || ! (bus->keySource.load (std::memory_order_relaxed) || bus->keyHold >= 1))
            return false;

        left = bus->tapBuffer.getReadPointer (0);
        right = bus->tapBuffer.getReadPointer (1);
        return true;
    }

    if (sourceCode >= 1 && sourceCode <= engine::numChannels)
    {
        const auto index = sourceCode - 1;
        auto* channel = mixerRoom.channels.getUnchecked (index);

        if (! (channel->keyed.load (std::memory_order_relaxed) || channel->keyHold >= 1))
            return false;

        left = tapBuffer.getReadPointer (2 * index);
        right = channel->stereo.load() ? tapBuffer.getReadPointer (2 * index + 1) : left;
        const auto muted = channel->mute.load();

        if ((mode & keycode::modeFollowMute) != 0 && muted)
            gain = 0.0f;
        else if ((mode & keycode::modeAfterFader) != 0)
            gain = muted ? 0.0f : dbToGain (channel->faderDb.load (std::memory_order_relaxed));

        return true;
    }

    return false;
}

} // namespace tarvik
