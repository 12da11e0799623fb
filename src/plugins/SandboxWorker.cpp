/*
 * Serves one host from inside the child: messages are posted to the message thread, handled there
 * one by one, and answered with a reply that carries the request's id. A load creates the plug-in,
 * maps the shared audio block, starts the audio thread and then settles the side-chain; scans need
 * no plug-in, and the other requests are refused until one is loaded. Requests and audio thread
 * share the plug-in through the audio lock, which most reconfiguring requests take with a time
 * limit. Teardown runs the other way: posted calls are disarmed, the audio thread stops, and only
 * then do plug-in and shared block go.
 */
#include "plugins/SandboxWorker.h"

#include "platform/PrivateRuntimeFolder.h"
#include "plugins/EditorWindow.h"
#include "plugins/PluginControls.h"
#include "plugins/SandboxAudioBlock.h"
#include "plugins/SandboxHostJoin.h"

namespace tarvik::sandbox
{
namespace
{
    constexpr double defaultRate = 48000.0;
    constexpr int defaultBlock = 512;
    constexpr int realtimePriority = 10;
    constexpr int audioStopWaitMs = 1000;

    // What a host sends is read with limits: a rate that is no rate or a
    // block outside 1..4096 falls back or is capped.
    double rateFrom (const juce::ValueTree& request)
    {
        const auto rate = (double) request.getProperty (ids::rate, defaultRate);
        return std::isfinite (rate) && rate >= 1000.0 && rate <= 1.0e6 ? rate : defaultRate;
    }

    // A missing size or one below 1 gives 512, not 1, since a tiny block would split each chunk
    // into very many process calls. Larger sizes are capped at what the shared block can carry in
    // one chunk.
    int blockFrom (const juce::ValueTree& request)
    {
        const auto block = (int) request.getProperty (ids::block, defaultBlock);
        return block < 1 ? defaultBlock : juce::jmin (block, maxChunkSamples);
    }

    // Only mono and stereo exist here: 0 and 1 give mono, and 6 gives stereo. A caller that wants
    // a bus switched off has to choose the disabled set itself.
    juce::AudioChannelSet setFor (int channels)
    {
        return channels >= 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    }

    /** The audio lock for a request, taken within a bound: a plug-in that
        hangs in its processing holds it for good, and a request that waited
        without limit would stop this child answering anything. */
    class BoundedAudioLock
    {
    public:
        // Tries at once and then about every millisecond until the deadline, so a free lock costs
        // no sleep. The wait may end without the lock, so callers must ask isHeld() before they
        // touch the plug-in.
        BoundedAudioLock (juce::CriticalSection& lockToTake, int waitMs) : lock (lockToTake)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

            while (! (held = lock.tryEnter()) && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
        }

        ~BoundedAudioLock()
        {
            if (held)
                lock.exit();
        }

        bool isHeld() const noexcept { return held; }

    private:
        juce::CriticalSection& lock;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (BoundedAudioLock)
    };

    // Leaves "ok" unset and adds the "hung" flag, so the host can tell a plug-in that hangs from a
    // request that merely failed. Callers return right after it, which keeps the shared success
    // ending from running.
    void answerHung (juce::ValueTree& reply, const juce::String& name)
    {
        reply.setProperty (ids::error, name + " stopped responding.", nullptr);
        reply.setProperty (ids::hung, true, nullptr);
    }
}

SandboxWorker::SandboxWorker (std::function<void()> exitCallback)
    : juce::Thread ("Orvel Rack sandbox audio"), onExit (std::move (exitCallback))
{
    formats.addDefaultFormats();
}

SandboxWorker::~SandboxWorker()
{
    // Cleared first: calls already posted to the message thread hold their own copy of this flag
    // and do nothing once it is false.
    alive->store (false);
    stopAudioThread();
    // The editor window was built on the plug-in, so it has to go before the plug-in does.
    editorWindow.reset();

    if (plugin != nullptr)
        plugin->removeListener (this);

    // The audio thread has stopped by now. It reads the plug-in, the mapped block and the event
    // without owning them, so none of these may be released earlier.
    plugin.reset();
    audioMapping.reset();
    audioSignal.reset();
}

void SandboxWorker::startAudioThread()
{
    // JUCE spreads its 0..10 over the system's whole realtime range (10 is
    // 99), above what an ordinary user may take (jackd's set-up gives the
    // "audio" group 95): the highest priority the system allows is taken.
    // Without any right to realtime scheduling the thread runs at normal
    // priority; the plug-in still works.
    for (int priority = realtimePriority; priority >= 1; --priority)
        if (startRealtimeThread (juce::Thread::RealtimeOptions { priority }))
            return;

    startThread (juce::Thread::Priority::highest);
}

void SandboxWorker::stopAudioThread()
{
    signalThreadShouldExit();

    if (header != nullptr)
    {
        // The thread normally sleeps in its wait for the event, where an exit request alone would
        // not wake it. The stop mark is set before the signal, so the woken thread finds it and
        // leaves without processing a chunk.
        audioHeaderOf (header)->stop.store (1);
        audioSignal->signal();
    }

    // Gives a chunk in progress one second to end; JUCE then ends the thread by force, so a
    // plug-in that hangs in its processing cannot block the shutdown for good.
    stopThread (audioStopWaitMs);
}

void SandboxWorker::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (! details.latencyChanged)
        return;

    // A plug-in may change its latency on any thread: the report is sent from
    // the message thread, in order with the replies.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        reportLatencyIfChanged();
        return;
    }

    // The lambda shares ownership of the flag, so the flag can still be read after the worker is
    // gone. It must be checked before any member is used.
    juce::MessageManager::callAsync ([this, flag = alive] {
        if (flag->load())
            reportLatencyIfChanged();
    });
}

bool SandboxWorker::deliverControlsOnAudioThread()
{
    // A control set while no chunk came (a bypassed or idle slot) reaches the
    // plug-in only in a process call. It runs on the audio thread, which owns
    // the plug-in's processing: a plug-in that hangs there hangs the audio
    // path, where the host sees it, never the requests. An audio thread that
    // does not come back in time is one that hangs.
    constexpr int deliveryWaitMs = 500;

    // Without a running audio thread there is nobody to wait for, and this counts as success, so
    // the caller goes on to its own work.
    if (header == nullptr || ! isThreadRunning())
        return true;

    // Reset before the request is raised. In the other order the audio thread could deliver in
    // between, and its answer would be wiped out, making a healthy plug-in look hung.
    controlsDelivered = false;
    controlsWanted = true;
    // Wakes the thread without a new chunk: it serves the wish, sees an unchanged sequence number
    // and goes back to waiting.
    audioSignal->signal();

    for (int waited = 0; waited < deliveryWaitMs && ! controlsDelivered.load(); ++waited)
        juce::Thread::sleep (1);

    return controlsDelivered.load();
}

// Sends a notice only when the value differs from the last one told: after 256, a change to 512
// sends one message and a second call at 512 sends none. The replies that carry a latency update
// the same field.
void SandboxWorker::reportLatencyIfChanged()
{
    if (plugin == nullptr || plugin->getLatencySamples() == reportedLatency)
        return;

    reportedLatency = plugin->getLatencySamples();
    juce::ValueTree notice (ids::latency);
    notice.setProperty (ids::value, reportedLatency, nullptr);
    sendMessageToCoordinator (writeMessage (notice));
}

// Runs on the connection's thread, so the message is only decoded here. Posting keeps the requests
// in their order of arrival and puts all work on the plug-in on the message thread.
void SandboxWorker::handleMessageFromCoordinator (const juce::MemoryBlock& message)
{
    auto request = readMessage (message);
    juce::MessageManager::callAsync ([this, request, flag = alive] {
        if (flag->load())
            handleRequest (request);
    });
}

void SandboxWorker::handleConnectionLost()
{
    juce::MessageManager::callAsync ([this, flag = alive] {
        if (flag->load() && onExit)
            onExit();
    });
}

void SandboxWorker::sendReply (const juce::ValueTree& request, juce::ValueTree& reply)
{
    reply.setProperty (ids::id, request[ids::id], nullptr);
    sendMessageToCoordinator (writeMessage (reply));
}

// The order of the tests matters: load and scan must work in an empty child, and handleWithPlugin
// relies on a plug-in being there. The single send at the end covers every branch, including
// unknown types.
void SandboxWorker::handleRequest (const juce::ValueTree& request)
{
    juce::ValueTree reply (ids::reply);

    if (request.hasType (ids::load))
        handleLoad (request, reply);
    else if (request.hasType (ids::scan))
        handleScan (request, reply);
    else if (plugin == nullptr)
        reply.setProperty (ids::error, "No plugin is loaded.", nullptr);
    else
        handleWithPlugin (request, reply);

    sendReply (request, reply);
}

// Scanning leaves the loaded plug-in alone. A file without plug-ins, or a format name not found
// here, still answers "ok" with no descriptions; the scanner takes that as a finished scan,
// whereas no reply at all counts as a failed file.
void SandboxWorker::handleScan (const juce::ValueTree& request, juce::ValueTree& reply)
{
    const auto formatName = request[ids::format].toString();
    const auto file = request[ids::file].toString();

    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, file);

        for (auto* description : found)
            reply.appendChild (descriptionToTree (*description), nullptr);
    }

    reply.setProperty (ids::ok, true, nullptr);
}

// Builds everything the audio thread reads before starting it: plug-in, layout, preparation,
// mapped block and event. Every failure answers with an error and returns before the "ok" is set.
void SandboxWorker::handleLoad (const juce::ValueTree& request, juce::ValueTree& reply)
{
    // One plug-in per child: a second load would pull the plug-in, block and
    // event away from a running audio thread.
    if (plugin != nullptr)
    {
        reply.setProperty (ids::error, "This sandbox already holds a plugin.", nullptr);
        return;
    }

    juce::PluginDescription description;

    if (request.getNumChildren() < 1 || ! treeToDescription (request.getChild (0), description))
    {
        reply.setProperty (ids::error, "The plugin description was unreadable.", nullptr);
        return;
    }

    sampleRate = rateFrom (request);
    blockSize = blockFrom (request);
    juce::String message;

    plugin = formats.createPluginInstance (description, sampleRate, blockSize, message);

    if (plugin == nullptr)
    {
        reply.setProperty (ids::error, message.isEmpty() ? "Couldn't load " + description.name + "." : message, nullptr);
        return;
    }

    // The layout is chosen before the plug-in is prepared, because JUCE expects bus changes on a
    // plug-in that is not prepared.
    applyMainLayout ((int) request.getProperty (ids::outputs, 1));
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    if (! connectAudio (request))
    {
        reply.setProperty (ids::error, "The sandbox couldn't connect its audio path.", nullptr);
        return;
    }

    if (plugin->getTotalNumInputChannels() > maxChunkChannels || plugin->getTotalNumOutputChannels() > maxChunkChannels)
    {
        reply.setProperty (ids::error, description.name + " needs more channels than Orvel Rack supports.", nullptr);
        return;
    }

    startAudioThread();

    bool sideOn = false;
    // The audio thread already runs, but finds the lock taken while the side-chain is settled and
    // passes chunks back unprocessed.
    settleSidechain (sideOn);

    reply.setProperty (ids::side, side, nullptr);
    reply.setProperty (ids::sideOn, sideOn, nullptr);
    reply.setProperty (ids::ok, true, nullptr);
    // Read after the side-chain is settled, since that prepares the plug-in again and may change
    // its latency.
    reply.setProperty (ids::latency, reportedLatency = plugin->getLatencySamples(), nullptr);
    // Listening starts only after the latency was noted for the reply, so changes during the load
    // send no notices of their own.
    plugin->addListener (this);
    // At least 1 is reported, so an instrument without a main input still answers 1 here.
    reply.setProperty (ids::inputs, juce::jmax (1, plugin->getMainBusNumInputChannels()), nullptr);
    reply.setProperty (ids::outputs, juce::jmax (1, plugin->getMainBusNumOutputChannels()), nullptr);
}

// Gives the main input and output the same width. Wanting 1 tries mono and then stereo, wanting 2
// the reverse; if both are refused the plug-in keeps its own layout, which is why the reply
// reports the real channel counts.
void SandboxWorker::applyMainLayout (int wantedOutputs)
{
    if (plugin->getBusCount (true) < 1 || plugin->getBusCount (false) < 1)
        return;

    const auto preferred = setFor (wantedOutputs < 2 ? 1 : 2);
    const auto fallback = setFor (wantedOutputs < 2 ? 2 : 1);

    for (const auto& set : { preferred, fallback })
    {
        auto layout = plugin->getBusesLayout();
        layout.getChannelSet (true, 0) = set;
        layout.getChannelSet (false, 0) = set;

        if (plugin->checkBusesLayoutSupported (layout) && plugin->setBusesLayout (layout))
            return;
    }
}

bool SandboxWorker::connectAudio (const juce::ValueTree& request)
{
    juce::String error;
    const auto folder = platform::privateRuntimeFolder (error);
    const juce::File blockFile (request[ids::shm].toString());
    const auto eventName = request[ids::signal].toString();

    // Only our own kind of file in our own private folder, whatever the path says.
    if (folder == juce::File() || ! juce::File::isAbsolutePath (request[ids::shm].toString())
        || ! isAudioBlockFileName (blockFile.getFileName()) || ! platform::isDirectlyInFolder (blockFile, folder)
        || ! isAudioEventName (eventName))
        return false;

    auto mapping = platform::SharedMemoryFile::open (blockFile, audioBlockBytes, error);
    auto event = platform::NamedEvent::open (folder, eventName, error);

    if (mapping == nullptr || event == nullptr)
        return false;

    // The members are set only when both parts opened, so a failure leaves no half-made
    // connection. The header points into the mapping and is valid only as long as the mapping
    // lives.
    audioMapping = std::move (mapping);
    audioSignal = std::move (event);
    header = audioMapping->getData();
    return true;
}

// Finds the width the second input bus can take, stereo before mono, and keeps it in side; 0 means
// no usable side-chain. sideOn tells whether the plug-in came with that bus switched on.
void SandboxWorker::settleSidechain (bool& sideOn)
{
    side = 0;

    if (plugin->getBusCount (true) < 2)
        return;

    const juce::ScopedLock sl (audioLock);
    plugin->releaseResources();
    const auto original = plugin->getBusesLayout();
    const auto current = original.getNumChannels (true, 1);
    sideOn = current != 0;

    // This only asks what would be supported and changes nothing, so a bus that is off stays off
    // while its possible width is learned.
    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        auto layout = original;
        layout.getChannelSet (true, 1) = set;

        if (plugin->checkBusesLayoutSupported (layout))
        {
            side = set.size();
            break;
        }
    }

    // A bus that is on moves to the width found: at 1 channel with stereo supported, side is 2 and
    // the bus is widened. If the plug-in refuses after all, side goes back to 1, so it matches the
    // real bus.
    if (sideOn && side != 0 && side != current)
    {
        auto layout = original;
        layout.getChannelSet (true, 1) = setFor (side);

        if (! plugin->setBusesLayout (layout))
            side = current;
    }

    plugin->setBusesLayout (sideOn ? plugin->getBusesLayout() : original);
    prepareLocked();
}

// The caller holds the audio lock and has released the plug-in's resources, so no chunk is
// processed while rate and block size change.
void SandboxWorker::prepareLocked()
{
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
}

// Branches that succeed fall through to the shared "ok" at the end; those that fail, or write
// their own result, return early.
void SandboxWorker::handleWithPlugin (const juce::ValueTree& request, juce::ValueTree& reply)
{
    const auto type = request.getType();

    if (type == ids::prepare)
    {
        sampleRate = rateFrom (request);
        blockSize = blockFrom (request);
        const BoundedAudioLock sl (audioLock, childAudioLockWaitMs);

        if (! sl.isHeld())
            return answerHung (reply, plugin->getName());

        plugin->releaseResources();
        prepareLocked();
    }
    else if (type == ids::sidechain)
    {
        const auto count = (int) request.getProperty (ids::value, 0);
        const BoundedAudioLock sl (audioLock, childAudioLockWaitMs);

        if (! sl.isHeld())
            return answerHung (reply, plugin->getName());

        if (plugin->getBusCount (true) > 1)
        {
            auto layout = plugin->getBusesLayout();
            // The request's count only switches the bus on or off; the width is the one found at
            // load. With side at 2, a count of 1 still gives stereo, and 0 disables the bus.
            layout.getChannelSet (true, 1) = count < 1 ? juce::AudioChannelSet::disabled() : setFor (side);
            plugin->releaseResources();
            plugin->setBusesLayout (layout);
            prepareLocked();
        }
    }
    else if (type == ids::getState)
    {
        juce::MemoryBlock state;
        {
            // Pending controls must reach the plug-in first, or the saved state could lack a value
            // set while no audio ran. This comes before the lock is taken, because the audio
            // thread only tries the lock and would skip the delivery if it were held here.
            if (! deliverControlsOnAudioThread())
                return answerHung (reply, plugin->getName());

            const BoundedAudioLock sl (audioLock, childAudioLockWaitMs);

            if (! sl.isHeld())
                return answerHung (reply, plugin->getName());

            plugin->getStateInformation (state);
        }
        reply.setProperty (ids::data, encodeState (state), nullptr);
    }
    else if (type == ids::setState)
    {
        juce::MemoryBlock state;

        // Decoded before the lock is taken, so unreadable data never interrupts the audio or
        // touches the plug-in.
        if (! decodeState (request[ids::data].toString(), state))
        {
            reply.setProperty (ids::error, "The plugin state was unreadable.", nullptr);
            return;
        }

        const BoundedAudioLock sl (audioLock, childAudioLockWaitMs);

        if (! sl.isHeld())
            return answerHung (reply, plugin->getName());

        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }
    else if (type == ids::getControls)
    {
        for (const auto& control : listControls (*plugin))
        {
            juce::ValueTree child ("c");
            child.setProperty (ids::index, control.index, nullptr);
            child.setProperty ("name", control.name, nullptr);
            child.setProperty (ids::text, control.text, nullptr);
            child.setProperty (ids::value, (double) control.value, nullptr);
            child.setProperty ("steps", control.steps, nullptr);
            child.setProperty ("main", control.main, nullptr);
            reply.appendChild (child, nullptr);
        }
    }
    else if (type == ids::setControl || type == ids::setControlTo)
    {
        juce::String text;
        const auto index = (int) request[ids::index];
        const auto ok = type == ids::setControl
                            ? setControl (*plugin, index, (float) (double) request[ids::value], text)
                            : setControlTo (*plugin, index, (double) request[ids::value], (bool) request.getProperty ("ms", false), text);
        // A refused control answers "ok" false with empty text instead of an error. The early
        // return keeps the shared ending from overwriting that with true.
        reply.setProperty (ids::ok, ok, nullptr);
        reply.setProperty (ids::text, ok ? text : juce::String(), nullptr);
        return;
    }
    else if (type == ids::showEditor)
    {
        // Made on first use and then kept: hiding only makes it invisible, so later requests show
        // the same window and its title stays that of the first one.
        if (editorWindow == nullptr)
            editorWindow = std::make_unique<EditorWindow> (request[ids::title].toString(), *plugin);

        editorWindow->setVisible (true);
        editorWindow->toFront (true);
    }
    else if (type == ids::hideEditor)
    {
        if (editorWindow != nullptr)
            editorWindow->setVisible (false);
    }
    else
    {
        return; // a request this child does not know: only the "id" goes back
    }

    reply.setProperty (ids::ok, true, nullptr);

    // These three can change the latency, so it travels with the reply. Noting it as reported
    // keeps a later check from sending the same value again.
    if (type == ids::prepare || type == ids::sidechain || type == ids::setState)
        reply.setProperty (ids::latency, reportedLatency = plugin->getLatencySamples(), nullptr);
}

std::unique_ptr<SandboxWorker> startSandboxWorker (const juce::String& commandLine, std::function<void()> onHostGone)
{
    if (! isSandboxCommandLine (commandLine))
        return nullptr;

    auto worker = std::make_unique<SandboxWorker> (std::move (onHostGone));

    // The worker must exist before joining, since it is the object that receives the host's
    // messages. If joining fails it is destroyed here and the caller gets null.
    if (! joinSandboxHost (*worker, commandLine))
        return nullptr;

    return worker;
}

} // namespace tarvik::sandbox
