/*
 * Prepares one plug-in slot for its chain and arbitrates who may run the plug-in. Preparing
 * releases the plug-in, negotiates the main and side-chain layouts, and only then calls
 * prepareToPlay and records the settings that isPreparedAs compares. The atomic user field is
 * claimed by compare-and-exchange from either thread, so the audio thread's block and the message
 * thread's delivery of held control changes exclude each other without a lock.
 */
#include "engine/chains/PluginSlot.h"

#include "platform/SteadyClock.h"
#include "plugins/PluginControls.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

PluginSlot::PluginSlot() : uid (makeUid()) {}

PluginSlot::~PluginSlot() = default;

juce::String PluginSlot::makeUid()
{
    const juce::Uuid id;
    // Six of the id's bytes at two digits each, with group size 0 for no spaces, give 12
    // characters.
    return juce::String::toHexString (id.getRawData(), 6, 0).toLowerCase();
}

bool PluginSlot::isCrashedOrHung() const noexcept
{
    // The flag is read before the reason, the reverse of the order in setAutoBypass, so a set flag
    // comes with its reason.
    if (! autoBypassed.load())
        return false;

    const auto reason = autoBypassReason.load();
    return reason == autoBypassSandboxFailed || reason == autoBypassSandboxHung;
}

namespace
{
constexpr int userNone = 0, userAudio = 1, userMessage = 2;
constexpr std::int64_t idleAfterNs = 100 * 1000000LL;
} // namespace

bool PluginSlot::tryUseForAudio() noexcept
{
    auto expected = userNone;
    // Fails at once instead of waiting; acquire pairs with the release store of whoever had the
    // plug-in last, so their changes to it are visible here.
    return user.compare_exchange_strong (expected, userAudio, std::memory_order_acquire);
}

void PluginSlot::endAudioUse() noexcept
{
    user.store (userNone, std::memory_order_release);
}

void PluginSlot::deliverPendingControls()
{
    if (processor == nullptr || sandboxed != nullptr)
        return;

    const auto running = ! bypassed.load() && ! autoBypassed.load()
                      && platform::steadyNanoseconds() - lastRunNs.load (std::memory_order_relaxed) < idleAfterNs;

    if (running)
        return;

    auto expected = userNone;

    // The idle check above can be out of date by now, so the claim decides: if the audio thread
    // has just started a block, nothing is delivered.
    if (! user.compare_exchange_strong (expected, userMessage, std::memory_order_acquire))
        return;

    tarvik::deliverPendingControls (*processor);
    user.store (userNone, std::memory_order_release);
}

void PluginSlot::setAutoBypass (int reason) noexcept
{
    autoBypassReason.store (reason);
    autoBypassed.store (true);
}

bool PluginSlot::tryLayout (const juce::AudioProcessor::BusesLayout& layout)
{
    if (layout.inputBuses.size() != processor->getBusCount (true)
        || layout.outputBuses.size() != processor->getBusCount (false))
        return false;

    return processor->checkBusesLayoutSupported (layout) && processor->setBusesLayout (layout);
}

bool PluginSlot::tryMainLayout (const juce::AudioChannelSet& set)
{
    // Starts from the current layout so that the other buses keep their channel sets; bus 0 must
    // exist in both directions.
    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference (0) = set;
    layout.outputBuses.getReference (0) = set;
    return tryLayout (layout);
}

bool PluginSlot::trySideChainLayout (const juce::AudioChannelSet& set)
{
    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference (1) = set;
    return tryLayout (layout);
}

void PluginSlot::prepare (double rate, int block, int mode)
{
    if (processor == nullptr)
        return;

    processor->releaseResources();
    const auto current = processor->getBusesLayout();

    if (! current.inputBuses.isEmpty() && ! current.outputBuses.isEmpty())
    {
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();
        const auto& first = mode == 1 ? mono : stereo;
        const auto& second = mode == 1 ? stereo : mono;

        // Mode 1 tries mono, then stereo; mode 2 the reverse. If both are refused the plug-in
        // keeps its layout, and the chain converts channels around it.
        if (! tryMainLayout (first))
            tryMainLayout (second);

        hasSideChain = processor->getBusCount (true) > 1;
        // Stays 0 when the side chain is off or both layouts are refused, and runSlot then mixes
        // no key.
        sideChainChannels = 0;

        if (hasSideChain)
        {
            // Saved only once, before this code first changes the bus; a later prepare would
            // otherwise save the enabled layout as the original.
            if (! layoutSaved)
            {
                savedSideChainLayout = processor->getBusesLayout().getChannelSet (true, 1);
                layoutSaved = true;
            }

            if (! sideChainOn)
            {
                if (processor->getBusesLayout().getChannelSet (true, 1) != savedSideChainLayout)
                    trySideChainLayout (savedSideChainLayout);
            }
            else if (trySideChainLayout (stereo))
            {
                sideChainChannels = 2;
            }
            else if (trySideChainLayout (mono))
            {
                sideChainChannels = 1;
            }
        }
    }

    processor->setNonRealtime (false);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    preparedRate = rate;
    preparedBlock = block;
    preparedMode = mode;
}

PluginSlot::ChildPrepare PluginSlot::prepareWithoutWaiting (double rate, int block, int mode)
{
    if (sandboxed == nullptr)
    {
        prepare (rate, block, mode);
        // An empty function tells the caller that no child is left to be told.
        return {};
    }

    return sandboxed->prepareWithoutWaiting ([&] { prepare (rate, block, mode); });
}

} // namespace tarvik
