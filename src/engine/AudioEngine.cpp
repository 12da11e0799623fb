#include "engine/AudioEngine.h"

#include "plugins/SandboxScanner.h"

namespace tarvik
{

AudioEngine::AudioEngine()
{
    formatManager.addDefaultFormats();
    // Every scan runs in a sandbox child: a plug-in that crashes while
    // scanned costs the child, not the engine.
    auto sandboxScanner = std::make_unique<sandbox::SandboxScanner>();
    scanner = sandboxScanner.get();
    knownPlugins.setCustomScanner (std::move (sandboxScanner));

    for (int i = 0; i < engine::numChannels; ++i)
        channels.add (new EngineChannel (i));

    for (int i = 0; i < engine::numBuses; ++i)
        buses.add (new EngineBus (false));

    // A plug-in that changes its latency by itself (a control, its editor, a
    // state) puts the channels out of time until compensation follows.
    latencyFollower.onUpdate = [this] {
        updateLatencyCompensation();
        sendChangeMessage();
    };

    for (auto target : allTargetIds())
        if (auto* chain = getChain (target))
            chain->setLatencyChangeCallback ([this] { latencyFollower.triggerAsyncUpdate(); });

    sceneManager = std::make_unique<SceneManager> (*this);
    prepare (48000.0, 512, 0, 2);
}

AudioEngine::~AudioEngine()
{
    sceneManager.reset();
    shutdownAudio();

    for (auto target : allTargetIds())
        if (auto* chain = getChain (target))
        {
            chainGoing (*chain);
            chain->clear();
        }

    latencyFollower.cancelPendingUpdate();
    alive.reset();
}

void AudioEngine::setScanUnavailableHandler (std::function<void (const juce::String&)> handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    scanner->onSandboxUnavailable = std::move (handler);
}

//==============================================================================
PluginChain* AudioEngine::getChain (int target)
{
    if (isChannelTarget (target))
        return &channels.getUnchecked (target)->chain;

    if (isBusTarget (target))
        return &buses.getUnchecked (target - engine::busTargetBase)->chain;

    if (target == engine::mainTarget)
        return &main.chain;

    return nullptr;
}

bool AudioEngine::targetExists (int target) const
{
    if (isChannelTarget (target))
        return true;

    if (isBusTarget (target))
        return buses.getUnchecked (target - engine::busTargetBase)->inUse.load();

    return target == engine::mainTarget;
}

juce::String AudioEngine::getTargetName (int target) const
{
    if (isChannelTarget (target))
        return channels.getUnchecked (target)->name;

    if (isBusTarget (target))
        return buses.getUnchecked (target - engine::busTargetBase)->name;

    if (target == engine::mainTarget)
        return main.name;

    return {};
}

juce::Array<int> AudioEngine::getActiveBuses() const
{
    juce::Array<int> active;

    for (int i = 0; i < engine::numBuses; ++i)
        if (buses.getUnchecked (i)->inUse.load())
            active.add (i);

    return active;
}

bool AudioEngine::isGroupBus (int bus) const
{
    if (bus < 0 || bus >= engine::numBuses)
        return false;

    const auto* record = buses.getUnchecked (bus);
    return record->inUse.load() && record->group.load();
}

int AudioEngine::countArmedChannels() const
{
    int armed = 0;
    const auto inUse = juce::jlimit (0, engine::numChannels, channelsInUse.load());

    for (int i = 0; i < inUse; ++i)
    {
        const auto* channel = channels.getUnchecked (i);

        if (! channel->hidden.load() && channel->armed.load())
            ++armed;
    }

    return armed;
}

int AudioEngine::channelInputIndex (int channel) const
{
    if (! isChannelTarget (channel))
        return -1;

    const auto input = channels.getUnchecked (channel)->input.load();
    return input < 0 ? channel : input;
}

//==============================================================================
void AudioEngine::prepare (double rate, int block, int inputs, int outputs)
{
    const auto newRate = rate > 0.0 ? rate : 48000.0;
    const auto newBlock = juce::jmax (1, block);
    sampleRate.store (newRate);
    maxBlock.store (newBlock);
    numOutputs.store (juce::jlimit (0, engine::numChannels, outputs));

    if (outputBuffer.getNumSamples() != newBlock || outputBuffer.getNumChannels() != engine::numChannels)
        outputBuffer.setSize (engine::numChannels, newBlock);

    outputBuffer.clear();

    for (int i = 0; i < engine::numChannels; ++i)
        outputPointers[i] = outputBuffer.getWritePointer (i);

    if (tapBuffer.getNumSamples() != newBlock || tapBuffer.getNumChannels() != engine::numChannels * 2)
        tapBuffer.setSize (engine::numChannels * 2, newBlock);

    tapBuffer.clear();

    for (auto* channel : channels)
        channel->prepare (newRate, newBlock);

    for (auto* bus : buses)
        bus->prepare (newRate, newBlock);

    main.prepare (newRate, newBlock);

    numInputs.store (juce::jlimit (0, engine::numChannels, inputs));
    const auto requested = channelCount.load();
    channelsInUse.store (requested > 0 ? juce::jmin (requested, engine::numChannels) : numInputs.load());
    updateLatencyCompensation();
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

    for (auto* channel : channels)
        channel->chain.release();

    for (auto* bus : buses)
        bus->chain.release();

    main.chain.release();
}

} // namespace tarvik
