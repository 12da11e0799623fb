#include "engine/AudioEngine.h"


namespace tarvik
{

AudioEngine::AudioEngine()
{
    formatManager.addDefaultFormats();
    // A plug-in that changes its latency by itself (a control, its editor, a
    // state) puts the channels out of time until compensation follows.
    latencyFollower.onUpdate = [this] {
        mixerRoom.updateLatencyCompensation();
        sendChangeMessage();
    };

    for (auto target : allTargetIds())
        if (auto* chain = mixerRoom.getChain (target))
            chain->setLatencyChangeCallback ([this] { latencyFollower.triggerAsyncUpdate(); });

    sceneManager = std::make_unique<SceneManager> (*this);
    prepare (48000.0, 512, 0, 2);
}

AudioEngine::~AudioEngine()
{
    sceneManager.reset();
    shutdownAudio();

    for (auto target : allTargetIds())
        if (auto* chain = mixerRoom.getChain (target))
        {
            chainsRoom.chainGoing (*chain);
            chain->clear();
        }

    latencyFollower.cancelPendingUpdate();
    alive.reset();
}

//==============================================================================
void AudioEngine::prepare (double rate, int block, int inputs, int outputs)
{
    const auto newRate = rate > 0.0 ? rate : 48000.0;
    const auto newBlock = juce::jmax (1, block);
    sampleRate.store (newRate);
    maxBlock.store (newBlock);
    mixerRoom.numOutputs.store (juce::jlimit (0, engine::numChannels, outputs));

    if (outputBuffer.getNumSamples() != newBlock || outputBuffer.getNumChannels() != engine::numChannels)
        outputBuffer.setSize (engine::numChannels, newBlock);

    outputBuffer.clear();

    for (int i = 0; i < engine::numChannels; ++i)
        outputPointers[i] = outputBuffer.getWritePointer (i);

    if (tapBuffer.getNumSamples() != newBlock || tapBuffer.getNumChannels() != engine::numChannels * 2)
        tapBuffer.setSize (engine::numChannels * 2, newBlock);

    tapBuffer.clear();

    // On the window's thread (a device opened there starts there) the
    // sandbox children are told on the ChildPrepares pool, never waited on;
    // elsewhere the prepare waits on them as before.
    PluginChain::ChildParts childParts;
    auto* parts = juce::MessageManager::existsAndIsCurrentThread() ? &childParts : nullptr;

    for (auto* channel : mixerRoom.channels)
        channel->prepare (newRate, newBlock, parts);

    for (auto* bus : mixerRoom.buses)
        bus->prepare (newRate, newBlock, parts);

    mixerRoom.main.prepare (newRate, newBlock, parts);
    chainsRoom.prepareChildren (std::move (childParts));

    mixerRoom.numInputs.store (juce::jlimit (0, engine::numChannels, inputs));
    const auto requested = mixerRoom.channelCount.load();
    mixerRoom.channelsInUse.store (requested > 0 ? juce::jmin (requested, engine::numChannels)
                                                 : mixerRoom.numInputs.load());
    mixerRoom.updateLatencyCompensation();
}

void AudioEngine::shutdownAudio()
{
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    running = false;
}

void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
             device->getActiveInputChannels().countNumberOfSetBits(),
             device->getActiveOutputChannels().countNumberOfSetBits());
    running = true;
    sendChangeMessage();

    std::weak_ptr<bool> token = alive;
    juce::MessageManager::callAsync ([this, token]
    {
        if (token.lock() != nullptr)
            enableAllDeviceChannels();
    });
}

void AudioEngine::audioDeviceStopped()
{
    running = false;

    for (auto* channel : mixerRoom.channels)
        channel->chain.release();

    for (auto* bus : mixerRoom.buses)
        bus->chain.release();

    mixerRoom.main.chain.release();
}

} // namespace tarvik
