/*
 * Puts a plug-in that lives in a child process behind JUCE's plug-in interface, turning state,
 * control, latency, prepare and editor calls into value-tree requests with time-outs. The instance
 * is built only after a child has loaded the plug-in into a shared audio block. Later requests are
 * gated by canRequest, and numbers and texts in the replies are clamped before use. Work meant for
 * other threads is handed out as calls that hold the process and the Shared struct, not the
 * plug-in, so they can outlive it; Shared carries back the state, hung mark and latency they hear.
 */
#include "plugins/SandboxedPlugin.h"

#include "platform/PrivateRuntimeFolder.h"
#include "plugins/SandboxAudioBlock.h"
#include "plugins/SandboxCloser.h"
#include "plugins/SandboxMessages.h"
#include "plugins/SandboxStarts.h"

namespace tarvik::sandbox
{
namespace
{
    // Numbers and texts from a child are clamped before use: a broken or
    // hostile child must not size anything in the host.
    constexpr int maxLatencySamples = 1 << 20;
    constexpr int maxReplyTextLength = 400;
    constexpr int maxControlTextLength = 64;

    // The fallback is clamped too, so the result is within low to high whatever the child sent.
    // With 0 to 1 << 20, a latency of -3 becomes 0 and 5000000 becomes 1048576.
    int clampedInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int low, int high)
    {
        return juce::jlimit (low, high, (int) tree.getProperty (name, fallback));
    }

    // A missing property reads as empty text, so callers needn't test for it first.
    juce::String clampedText (const juce::ValueTree& tree, const juce::Identifier& name, int length)
    {
        return tree[name].toString().substring (0, length);
    }

    // A count below 2 becomes mono, so a bus never comes out with no channels.
    juce::AudioChannelSet channelSetFor (int channels)
    {
        return channels >= 2 ? juce::AudioChannelSet::canonicalChannelSet (channels) : juce::AudioChannelSet::mono();
    }

    // An invalid tree means that no answer came; a reply without the ok property counts as a
    // refusal.
    bool replied (const juce::ValueTree& reply)
    {
        return reply.isValid() && (bool) reply[ids::ok];
    }
}

// Static because it runs in the base class's initialiser, before the members exist. The side chain
// is added after the main input and so is input bus 1, the index that the layout methods below
// rely on.
juce::AudioProcessor::BusesProperties SandboxedPlugin::sandboxBusesProperties (int ins, int outs, int sideChannels, bool sideOn)
{
    auto buses = BusesProperties().withInput ("In", channelSetFor (ins), true).withOutput ("Out", channelSetFor (outs), true);

    if (sideChannels > 0)
        buses = buses.withInput ("Sidechain", channelSetFor (sideChannels), sideOn);

    return buses;
}

SandboxedPlugin::SandboxedPlugin (const juce::PluginDescription& d, int ins, int outs, int sideChannels, bool sideOn)
    : juce::AudioPluginInstance (sandboxBusesProperties (ins, outs, sideChannels, sideOn)),
      description (d), inputs (ins), outputs (outs), side (sideChannels), currentSide (sideOn ? sideChannels : 0)
{
    // The child starts with this side count from its load, so told and wanted begin equal and a
    // first deferred prepare sends no side-chain request unless the layout changes.
    shared->toldSide = currentSide;
    shared->wantedSide = currentSide;
}

SandboxedPlugin::~SandboxedPlugin()
{
    if (header != nullptr)
    {
        // The flag is stored before the signal, so a child woken by the signal finds it already
        // set.
        audioHeaderOf (header)->stop.store (1);
        audioSignal->signal();
    }

    // No notice reaches this object from here on. The running mark is
    // cleared at once (a state fetch on another thread fails); JUCE's kill
    // message, the joins of the connection's threads and then the unmapping
    // of the block, a few milliseconds per child, happen on the sandbox
    // closer's thread, so that a replaced session's plug-ins go without the
    // window waiting for each child.
    if (process != nullptr)
    {
        // The handler holds a raw pointer to this object, and fetches on other threads may keep
        // the process alive for longer, so it must be cleared before the process is handed over.
        process->setNoticeHandler (nullptr);
        SandboxProcess::closeLater (std::move (process));
    }

    // This comes after the handler is cleared; a notice arriving between the two could otherwise
    // queue an update on an object that is going.
    cancelPendingUpdate();
    // Shared pointers keep the lambda below copyable, which captured unique pointers would not.
    std::shared_ptr<platform::NamedEvent> signal (std::move (audioSignal));
    std::shared_ptr<platform::SharedMemoryFile> block (std::move (audioMapping));

    // The block's file is deleted as it goes.
    if (signal != nullptr || block != nullptr)
        closer::take ([signal, block]() mutable
        {
            signal.reset();
            block.reset();
        });
}

// Each part is built in a local and moved into the plug-in only after the child has loaded it, so
// an early return cleans up through destructors alone. The caller blocks while the child starts
// and loads.
std::unique_ptr<SandboxedPlugin> SandboxedPlugin::create (const juce::PluginDescription& description, double sampleRate,
                                                          int blockSize, int wantedOutputs, juce::String& error)
{
    // The audio deadline divides by the rate.
    if (! (sampleRate > 0.0))
        sampleRate = 48000.0;

    // Null here means that no process was handed over, so one is launched on the spot.
    auto process = ScopedSandboxStarts::take();

    if (process == nullptr)
    {
        process = std::make_unique<SandboxProcess>();

        if (! process->launch (error))
            return nullptr;
    }

    juce::String detail;
    const auto folder = platform::privateRuntimeFolder (detail);
    // One id names both the event and the block's file, so the two belong to one child.
    const auto id = makeSandboxId();
    std::unique_ptr<platform::NamedEvent> event;

    if (folder != juce::File())
    {
        removeStaleSandboxFilesOnce (folder);
        event = platform::NamedEvent::create (folder, audioEventName (id), detail);
    }

    // Covers both a missing folder, which skips the creation above, and a creation that failed.
    if (event == nullptr)
    {
        error = "Couldn't create the sandbox audio signal.";
        return nullptr;
    }

    auto mapping = platform::SharedMemoryFile::create (folder.getChildFile (audioBlockFileName (id)), audioBlockBytes, detail);

    if (mapping == nullptr)
    {
        error = "Couldn't create the sandbox audio buffer.";
        return nullptr;
    }

    // The plug-in later uses this address as the block's header, so a mapping that is absent or
    // too short must stop here.
    if (mapping->getData() == nullptr || mapping->getSize() < audioBlockBytes)
    {
        error = "Couldn't map the sandbox audio buffer.";
        return nullptr;
    }

    juce::ValueTree load (ids::load);
    load.setProperty (ids::rate, sampleRate, nullptr);
    // Same clamp as in prepareToPlay: a block size of 0 is told as 1, and one above
    // maxChunkSamples as maxChunkSamples.
    load.setProperty (ids::block, juce::jlimit (1, maxChunkSamples, blockSize), nullptr);
    load.setProperty (ids::shm, mapping->getFile().getFullPathName(), nullptr);
    load.setProperty (ids::signal, event->getName(), nullptr);
    load.setProperty (ids::outputs, wantedOutputs, nullptr);
    load.appendChild (descriptionToTree (description), nullptr);

    const auto reply = process->request (load, loadTimeoutMs);

    if (! replied (reply))
    {
        // Returning drops the process, event and mapping: the child ends and
        // the block's file goes.
        error = reply.isValid() ? clampedText (reply, ids::error, maxReplyTextLength)
                                : description.name + " crashed or didn't respond while loading in its sandbox.";

        // A child can refuse without giving a text, but the caller is promised a sentence.
        if (error.isEmpty())
            error = "Couldn't load " + description.name + ".";

        return nullptr;
    }

    // A reply without a side count gives 0, and sideOn is then ignored.
    const auto sideChannels = clampedInt (reply, ids::side, 0, 0, 2);
    // The constructor is private, so std::make_unique can't reach it.
    std::unique_ptr<SandboxedPlugin> plugin (new SandboxedPlugin (description,
                                                                  clampedInt (reply, ids::inputs, 1, 1, maxChunkChannels),
                                                                  clampedInt (reply, ids::outputs, 1, 1, maxChunkChannels),
                                                                  sideChannels,
                                                                  sideChannels > 0 && (bool) reply.getProperty (ids::sideOn, false)));
    plugin->process = std::move (process);
    plugin->audioSignal = std::move (event);
    plugin->audioMapping = std::move (mapping);
    // A plain view into audioMapping, valid only while the mapping lives.
    plugin->header = plugin->audioMapping->getData();
    plugin->sampleRate = sampleRate;
    plugin->setLatencySamples (clampedInt (reply, ids::latency, 0, 0, maxLatencySamples));
    // The raw pointer is sound only because the destructor clears this handler before the object
    // goes.
    plugin->process->setNoticeHandler ([raw = plugin.get()] (const juce::ValueTree& notice) { raw->takeNotice (notice); });
    // Tells the JUCE base class the rate and block size without calling prepareToPlay, so no
    // request is sent.
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);

    // Fills the cached state, so that a child that crashes early still leaves one to hand out. The
    // local copy is dropped, and a failed fetch doesn't fail the creation but leaves the state
    // marked stale.
    juce::MemoryBlock first;
    plugin->getStateInformation (first);
    return plugin;
}

// A hung child may still be running, but a request to it could cost the caller the whole time-out,
// so it is refused as well.
bool SandboxedPlugin::canRequest() const noexcept
{
    return ! failed.load() && ! isHung() && process != nullptr && process->isRunning();
}

bool SandboxedPlugin::hasFailed() const noexcept
{
    return failed.load() || process == nullptr || ! process->isRunning();
}

// Passes a copy of the pointer, so process stays set; hasFailed then turns true because the child
// no longer runs.
void SandboxedPlugin::closeChild()
{
    if (process != nullptr && process->isRunning())
        SandboxProcess::closeLater (process);
}

// A reply that carries no latency leaves the present one alone instead of setting it to 0.
void SandboxedPlugin::takeLatencyFrom (const juce::ValueTree& reply)
{
    if (reply.isValid() && reply.hasProperty (ids::latency))
        setLatencySamples (clampedInt (reply, ids::latency, getLatencySamples(), 0, maxLatencySamples));
}

void SandboxedPlugin::takeNotice (const juce::ValueTree& notice)
{
    if (! notice.hasType (ids::latency) || ! notice.hasProperty (ids::value))
        return;

    // Stored before the update is triggered, so the update can't run without seeing it.
    reportedLatency = clampedInt (notice, ids::value, 0, 0, maxLatencySamples);
    triggerAsyncUpdate();
}

void SandboxedPlugin::handleAsyncUpdate()
{
    // Taking the value puts back -1, which no clamped latency can be, so each is set once. Notices
    // of 64 and then 128 before this runs set only 128.
    const auto latency = reportedLatency.exchange (-1);

    if (latency >= 0)
        setLatencySamples (latency);
}

// Callers have passed canRequest, so process is set. No reply from a child that still runs counts
// as slow and changes neither mark.
void SandboxedPlugin::markFailedOrHung (const juce::ValueTree& reply)
{
    // A child that says its plug-in hangs in its processing holds a hung
    // plug-in: it is taken out as the health sweep takes out one that stopped
    // its audio, and no request waits on it again. A slow answer marks nothing.
    if (reply.isValid() && (bool) reply[ids::hung])
        hung = true;
    else if (! reply.isValid() && ! process->isRunning())
        failed = true;
}

// Static, like sideChainRequest, so that the deferred prepare can build it without the plug-in.
juce::ValueTree SandboxedPlugin::prepareRequest (double rate, int block)
{
    juce::ValueTree request (ids::prepare);
    request.setProperty (ids::rate, rate, nullptr);
    request.setProperty (ids::block, block, nullptr);
    return request;
}

juce::ValueTree SandboxedPlugin::sideChainRequest (int channels)
{
    juce::ValueTree request (ids::sidechain);
    request.setProperty (ids::value, channels, nullptr);
    return request;
}

void SandboxedPlugin::prepareToPlay (double rate, int maximumBlockSize)
{
    // The comparison is false for NaN too, so that also falls back to 48000.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    misses.store (0);
    const auto block = juce::jlimit (1, maxChunkSamples, maximumBlockSize);
    // Noted before the check below, because a deferred prepare reads its values from here.
    shared->wantedRate = sampleRate;
    shared->wantedBlock = block;

    if (requestsHeld || ! canRequest())
        return;

    // Held across the request, so this call first waits for any deferred prepare under way on
    // another thread.
    const juce::ScopedLock order (shared->prepareOrder);
    auto request = prepareRequest (sampleRate, block);
    const auto reply = process->request (request, requestTimeoutMs);
    takeLatencyFrom (reply);
    markFailedOrHung (reply);
}

void SandboxedPlugin::processorLayoutsChanged()
{
    // While requests are held the change is only noted, so the child needn't be reachable.
    if (side <= 0 || (! requestsHeld && ! canRequest()))
        return;

    // The child gets either the full side count or 0. With side at 2, disabling the bus tells it
    // 0.
    const auto wanted = getBusCount (true) >= 2 && getBus (true, 1)->isEnabled() ? side : 0;

    if (wanted == currentSide)
        return;

    currentSide = wanted;
    shared->wantedSide = wanted;

    if (requestsHeld)
        return;

    const juce::ScopedLock order (shared->prepareOrder);
    auto request = sideChainRequest (wanted);
    const auto reply = process->request (request, requestTimeoutMs);
    // Updated while prepareOrder is still held, so a deferred call that follows finds told and
    // wanted equal and doesn't send the count again.
    shared->toldSide = wanted;
    takeLatencyFrom (reply);
    markFailedOrHung (reply);
}

// Runs the host's half at once and returns the child's half as a call. The flag makes
// prepareToPlay and processorLayoutsChanged store their values in Shared and return before any
// request.
SandboxedPlugin::ChildPrepare SandboxedPlugin::prepareWithoutWaiting (const std::function<void()>& prepare)
{
    requestsHeld = true;
    prepare();
    requestsHeld = false;

    if (! canRequest())
        return {};

    // The plug-in is held out of the audio from here until the call has run,
    // or, dropped unrun, is destroyed.
    struct Owed
    {
        // Counts when the call is made, not when it runs, so isPreparing is already true while the
        // call waits for its thread.
        explicit Owed (std::shared_ptr<Shared> s) : cache (std::move (s)) { cache->preparesOwed.fetch_add (1); }
        ~Owed() { pay(); }

        // Reached at the end of the call and again from the destructor; the exchange lets only the
        // first one subtract. With two calls owed, running and then destroying one leaves 1, not
        // 0.
        void pay()
        {
            if (! paid.exchange (true))
                cache->preparesOwed.fetch_sub (1);
        }

        std::shared_ptr<Shared> cache;
        std::atomic<bool> paid { false };
    };

    // The debt sits behind a shared pointer because std::function copies its captures: all copies
    // share one debt, and it is paid when the call runs or the last copy goes.
    return [child = process, cache = shared, owed = std::make_shared<Owed> (shared)]
    {
        auto answered = true;

        {
            // The wanted values are read under this lock, so a call that waited its turn sends the
            // newest ones.
            const juce::ScopedLock order (cache->prepareOrder);

            const auto send = [&] (juce::ValueTree request)
            {
                const auto reply = child->request (request, requestTimeoutMs);

                if (reply.isValid() && (bool) reply[ids::hung])
                    cache->saidHung = true;

                // Only stored here, since setting it would need the plug-in; takeChildLatency
                // picks it up. When both requests report a latency, the second one's stays.
                if (reply.isValid() && reply.hasProperty (ids::latency))
                    cache->childLatency = clampedInt (reply, ids::latency, 0, 0, maxLatencySamples);

                answered = answered && replied (reply);
            };

            const auto wanted = cache->wantedSide.load();

            // A side chain switched on and off again before the call runs leaves the two equal,
            // and nothing is sent.
            if (wanted != cache->toldSide)
            {
                send (sideChainRequest (wanted));
                cache->toldSide = wanted;
            }

            // A child that said its plug-in hangs is asked nothing more.
            if (! cache->saidHung.load())
                send (prepareRequest (cache->wantedRate.load(), cache->wantedBlock.load()));
        }

        // Paid here because the caller may keep the function long after it has run, which would
        // hold the plug-in out of the audio.
        owed->pay();
        return answered;
    };
}

void SandboxedPlugin::takeChildLatency()
{
    const auto latency = shared->childLatency.exchange (-1);

    if (latency >= 0)
        setLatencySamples (latency);
}

bool SandboxedPlugin::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The side chain may be disabled or have exactly side channels, nothing in between.
    if (layouts.inputBuses.size() >= 2 && ! layouts.inputBuses[1].isDisabled() && layouts.inputBuses[1].size() != side)
        return false;

    // A missing main bus counts as 0 channels, which never matches, as create clamps both counts
    // to at least 1. The main widths stay as the child reported them at load.
    const auto mainIn = layouts.inputBuses.isEmpty() ? 0 : layouts.inputBuses[0].size();
    const auto mainOut = layouts.outputBuses.isEmpty() ? 0 : layouts.outputBuses[0].size();
    return mainIn == inputs && mainOut == outputs;
}

void SandboxedPlugin::getStateInformation (juce::MemoryBlock& data)
{
    bool fresh = false;

    if (canRequest())
    {
        juce::ValueTree request (ids::getState);
        const auto reply = process->request (request, requestTimeoutMs);
        markFailedOrHung (reply);
        juce::MemoryBlock state;

        // Decoded into a local first, so a bad answer leaves the last good state in place.
        if (replied (reply) && decodeState (reply[ids::data].toString(), state))
        {
            // The lock covers only the swap, not the request, so getCachedState never waits on the
            // child.
            const juce::ScopedLock sl (shared->stateLock);
            shared->lastState = std::move (state);
            fresh = true;
        }
    }

    stateStale = ! fresh;
    const juce::ScopedLock sl (shared->stateLock);
    data = shared->lastState;
}

SandboxedPlugin::StateFetch SandboxedPlugin::makeStateFetch() const
{
    if (! canRequest())
        return {};

    return [child = process, cache = shared] (juce::MemoryBlock& state)
    {
        juce::ValueTree request (ids::getState);
        const auto reply = child->request (request, requestTimeoutMs);

        // The plug-in may be gone by now, so the mark goes into Shared, which isHung reads beside
        // its own flag.
        if (reply.isValid() && (bool) reply[ids::hung])
            cache->saidHung = true;

        if (! replied (reply) || ! decodeState (reply[ids::data].toString(), state))
            return false;

        const juce::ScopedLock sl (cache->stateLock);
        cache->lastState = state;
        return true;
    };
}

void SandboxedPlugin::setStateInformation (const void* data, int sizeInBytes)
{
    if (! canRequest())
        return;

    juce::ValueTree request (ids::setState);
    // A negative size is sent as an empty state. The cached state isn't changed here; it holds
    // only what the child has sent.
    request.setProperty (ids::data, encodeState (juce::MemoryBlock (data, (size_t) juce::jmax (0, sizeInBytes))), nullptr);
    const auto reply = process->request (request, requestTimeoutMs);
    takeLatencyFrom (reply);
    markFailedOrHung (reply);
}

juce::MemoryBlock SandboxedPlugin::getCachedState() const
{
    const juce::ScopedLock sl (shared->stateLock);
    return shared->lastState;
}

namespace
{
    std::vector<PluginControl> controlsFromReply (const juce::ValueTree& reply)
    {
        std::vector<PluginControl> controls;

        if (! replied (reply))
            return controls;

        for (const auto& child : reply)
        {
            // Checked before each addition, so the host's list stops at maxPluginControls however
            // many the child sends.
            if ((int) controls.size() >= maxPluginControls)
                break;

            PluginControl control;
            control.index = juce::jmax (0, (int) child[ids::index]);
            control.name = clampedText (child, "name", maxControlNameLength);
            control.text = clampedText (child, ids::text, maxControlTextLength);
            const auto value = (float) (double) child[ids::value];
            // The finite check is needed because NaN would pass through jlimit unchanged. So 1.7
            // becomes 1 and NaN becomes 0.
            control.value = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
            control.steps = clampedInt (child, "steps", 0, 0, 32);
            control.main = (bool) child["main"];
            controls.push_back (control);
        }

        return controls;
    }

    juce::ValueTree makeSetControl (int index, float value)
    {
        juce::ValueTree request (ids::setControl);
        request.setProperty (ids::index, index, nullptr);
        request.setProperty (ids::value, (double) value, nullptr);
        return request;
    }

    // Unlike makeSetControl's value, the target is in the display's own unit, and the flag tells
    // the child whether that is milliseconds.
    juce::ValueTree makeSetControlTo (int index, double target, bool milliseconds)
    {
        juce::ValueTree request (ids::setControlTo);
        request.setProperty (ids::index, index, nullptr);
        request.setProperty (ids::value, target, nullptr);
        request.setProperty ("ms", milliseconds, nullptr);
        return request;
    }

    // Writes text only on success, which is what lets the control setters leave it unchanged on
    // failure.
    bool textFromReply (const juce::ValueTree& reply, juce::String& text)
    {
        if (! replied (reply))
            return false;

        text = clampedText (reply, ids::text, maxControlTextLength);
        return true;
    }
} // namespace

// An empty list can mean a failure or a plug-in without controls; the caller can't tell which from
// the result.
std::vector<PluginControl> SandboxedPlugin::getControls (int timeoutMs)
{
    if (! canRequest())
        return {};

    juce::ValueTree request (ids::getControls);
    const auto reply = process->request (request, timeoutMs);

    if (reply.isValid() && (bool) reply[ids::hung])
        hung = true;

    return controlsFromReply (reply);
}

bool SandboxedPlugin::setControl (int index, float value, juce::String& text, int timeoutMs)
{
    if (! canRequest())
        return false;

    auto request = makeSetControl (index, value);
    return textFromReply (process->request (request, timeoutMs), text);
}

// canRequest is checked when the call is made, not when it runs; a child that ends in between
// shows up as a failed request and an empty list.
SandboxedPlugin::ControlsFetch SandboxedPlugin::makeControlsFetch() const
{
    if (! canRequest())
        return {};

    return [child = process, cache = shared] (int timeoutMs)
    {
        juce::ValueTree request (ids::getControls);
        const auto reply = child->request (request, timeoutMs);

        if (reply.isValid() && (bool) reply[ids::hung])
            cache->saidHung = true;

        return controlsFromReply (reply);
    };
}

SandboxedPlugin::ControlSet SandboxedPlugin::makeControlSet() const
{
    if (! canRequest())
        return {};

    return [child = process, cache = shared] (int index, float value, juce::String& text, int timeoutMs)
    {
        auto request = makeSetControl (index, value);
        const auto reply = child->request (request, timeoutMs);

        if (reply.isValid() && (bool) reply[ids::hung])
            cache->saidHung = true;

        return textFromReply (reply, text);
    };
}

SandboxedPlugin::ControlSetTo SandboxedPlugin::makeControlSetTo() const
{
    if (! canRequest())
        return {};

    return [child = process, cache = shared] (int index, double target, bool milliseconds, juce::String& text, int timeoutMs)
    {
        auto request = makeSetControlTo (index, target, milliseconds);
        const auto reply = child->request (request, timeoutMs);

        if (reply.isValid() && (bool) reply[ids::hung])
            cache->saidHung = true;

        return textFromReply (reply, text);
    };
}

bool SandboxedPlugin::setControlTo (int index, double target, bool milliseconds, juce::String& text)
{
    if (! canRequest())
        return false;

    auto request = makeSetControlTo (index, target, milliseconds);
    return textFromReply (process->request (request, requestTimeoutMs), text);
}

void SandboxedPlugin::showEditor (const juce::String& title)
{
    if (! canRequest())
        return;

    juce::ValueTree request (ids::showEditor);
    request.setProperty (ids::title, title, nullptr);
    // Set before the request, so that a window whose answer came too late can still be hidden.
    editorShown = true;
    process->request (request, requestTimeoutMs);
}

void SandboxedPlugin::hideEditor()
{
    // The flag stays set after a hide, so it means that the editor was once asked for, not that it
    // is visible now.
    if (! editorShown || ! canRequest())
        return;

    juce::ValueTree request (ids::hideEditor);
    process->request (request, requestTimeoutMs);
}

} // namespace tarvik::sandbox
