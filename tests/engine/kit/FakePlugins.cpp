/*
 * Makes in-process plug-ins that behave in chosen ways, so that a test can see how a host handles
 * them. makeFakeDescription writes a kind and a number into an identifier, TestPluginFormat::make
 * parses that identifier back into a FakePlugin, and makeFakeSlot runs both steps and puts the
 * result in a slot. The kind then selects the buses, the accepted layouts and the branch
 * processBlock takes. prepareToPlay has to run before processBlock, because it sizes the buffers
 * the block code uses.
 */
#include "engine/kit/FakePlugins.h"

#include "engine/kit/FakeClock.h"
#include "engine/kit/TestPluginFormat.h"

#include <limits>

namespace tarvik::test
{

namespace
{
constexpr int wideChannels = 18;
constexpr int emitSample = 3;

const char* kindName (FakeKind kind)
{
    // make compares against these same names, so a new kind needs a case here and an entry in
    // make's list.
    switch (kind)
    {
        case FakeKind::gain: return "gain";
        case FakeKind::latency: return "latency";
        case FakeKind::nanEmitter: return "nan";
        case FakeKind::loudEmitter: return "loud";
        case FakeKind::slow: return "slow";
        case FakeKind::wide: return "wide";
        case FakeKind::sideChain: return "sidechain";
        case FakeKind::sideChainRefusing: return "sidechain-refusing";
        case FakeKind::monoOnly: return "mono";
        case FakeKind::stereoOnly: return "stereo";
    }

    return "gain";
}

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

// Static because the constructor calls it to build the base class, before kind is set. The
// side-chain bus starts disabled.
juce::AudioProcessor::BusesProperties FakePlugin::busesFor (FakeKind kind)
{
    const auto stereo = juce::AudioChannelSet::stereo();

    switch (kind)
    {
        case FakeKind::wide:
            return BusesProperties().withInput ("Input", stereo).withOutput ("Output", juce::AudioChannelSet::discreteChannels (wideChannels));
        case FakeKind::sideChain:
        case FakeKind::sideChainRefusing:
            return BusesProperties().withInput ("Input", stereo).withOutput ("Output", stereo).withInput ("Sidechain", stereo, false);
        case FakeKind::monoOnly:
            return BusesProperties().withInput ("Input", juce::AudioChannelSet::mono()).withOutput ("Output", juce::AudioChannelSet::mono());
        default:
            return BusesProperties().withInput ("Input", stereo).withOutput ("Output", stereo);
    }
}

FakePlugin::FakePlugin (FakeKind k, double n, const juce::PluginDescription& d)
    : juce::AudioPluginInstance (busesFor (k)), kind (k), number (n), description (d)
{
    // A number of 0, which an identifier without one also gives, leaves the gain at its default of
    // 1.
    if (kind == FakeKind::gain && number != 0.0)
        gain.store ((float) number);

    // The number is a percentage: 50 becomes a share of 0.5.
    if (kind == FakeKind::slow)
        blockShare.store (number / 100.0);

    if (kind == FakeKind::latency)
        setLatencySamples ((int) number);
}

bool FakePlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();

    // Settled first, because a stereo input never equals an 18-channel output and the in != out
    // test below would refuse it.
    if (kind == FakeKind::wide)
        return in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::discreteChannels (wideChannels);

    if (in != out || ! isMonoOrStereo (in))
        return false;

    if (kind == FakeKind::monoOnly && in != juce::AudioChannelSet::mono())
        return false;

    if (kind == FakeKind::stereoOnly && in != juce::AudioChannelSet::stereo())
        return false;

    if (layout.inputBuses.size() > 1)
    {
        const auto side = layout.getChannelSet (true, 1);

        if (kind == FakeKind::sideChainRefusing)
            return side.isDisabled();

        // The side chain's width need not match the main bus: a mono one beside a stereo main bus
        // passes.
        return side.isDisabled() || isMonoOrStereo (side);
    }

    return true;
}

void FakePlugin::prepareToPlay (double rate, int block)
{
    juce::ignoreUnused (rate);
    // Sized for the widest kind, so that processBlock can copy its input without allocating.
    lastInput.setSize (wideChannels, juce::jmax (1, block));
    lastInput.clear();

    if (kind == FakeKind::latency)
    {
        // The ring's length is the delay; the minimum of 1 keeps the modulo in processBlock from
        // dividing by zero.
        delayLine.setSize (2, juce::jmax (1, (int) number));
        delayLine.clear();
        delayPosition = 0;
    }

    if (onPrepare)
        onPrepare();
}

void FakePlugin::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (onProcess)
        onProcess();

    const auto n = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();
    lastChannels.store (channels);
    lastSamples.store (n);

    // A block larger than the prepared size is not copied, as growing the buffer would allocate on
    // the audio thread; lastInput then keeps its earlier content.
    if (channels <= lastInput.getNumChannels() && n <= lastInput.getNumSamples())
        for (int ch = 0; ch < channels; ++ch)
            lastInput.copyFrom (ch, 0, buffer, ch, 0, n);

    // Leaves side-chain channels out: a stereo main bus with an active stereo side chain gives a
    // 4-channel buffer, of which 2 are processed.
    const auto mainOuts = juce::jmin (channels, getMainBusNumOutputChannels());

    switch (kind)
    {
        case FakeKind::latency:
        {
            const auto length = delayLine.getNumSamples();
            auto position = delayPosition;

            for (int ch = 0; ch < juce::jmin (2, mainOuts); ++ch)
            {
                auto* line = delayLine.getWritePointer (ch);
                auto* samples = buffer.getWritePointer (ch);
                // Each channel starts at the same place in the ring, so the shared position is
                // stored only after the last one. With a length of 3, input a, b, c, d comes out
                // as 0, 0, 0, a.
                position = delayPosition;

                for (int i = 0; i < n; ++i)
                {
                    const auto out = line[position];
                    line[position] = samples[i];
                    samples[i] = out;
                    position = (position + 1) % length;
                }
            }

            delayPosition = position;
            break;
        }

        case FakeKind::nanEmitter:
        case FakeKind::loudEmitter:
            buffer.applyGain (0.5f);

            // Written after the gain, so that 1000.5 is not halved. A block of 3 samples or fewer
            // has no sample 3 and gets no bad value.
            if (emitting.load() && n > emitSample)
                buffer.setSample (0, emitSample, kind == FakeKind::nanEmitter ? std::numeric_limits<float>::quiet_NaN() : 1000.5f);

            break;

        case FakeKind::slow:
            // Moves the clock instead of spending real time: a share of 0.5 on 480 samples at
            // 48000 Hz adds 0.005 s.
            FakeClock::advanceSeconds (blockShare.load() * (double) n / getSampleRate());
            break;

        case FakeKind::wide:
            break;

        default:
            for (int ch = 0; ch < mainOuts; ++ch)
                buffer.applyGain (ch, 0, n, gain.load() * (ch == 1 ? rightGain.load() : 1.0f));

            break;
    }

    blocksProcessed.fetch_add (1);
}

void FakePlugin::getStateInformation (juce::MemoryBlock& data)
{
    const auto value = gain.load();
    data.replaceAll (&value, sizeof (value));
}

void FakePlugin::setStateInformation (const void* data, int size)
{
    // Data of another size is ignored and the gain stays as it was.
    if (data != nullptr && size == (int) sizeof (float))
    {
        float value;
        std::memcpy (&value, data, sizeof (value));
        gain.store (value);
    }
}

juce::PluginDescription makeFakeDescription (FakeKind kind, double number, const juce::String& manufacturer)
{
    juce::PluginDescription d;
    d.pluginFormatName = TestPluginFormat::formatName;
    d.fileOrIdentifier = juce::String ("orveltest:") + kindName (kind) + ":" + juce::String (number);
    d.name = juce::String ("Fake ") + kindName (kind);
    d.descriptiveName = d.name;
    d.manufacturerName = manufacturer;
    d.category = "Fx";
    d.version = "1.0";
    d.uniqueId = d.fileOrIdentifier.hashCode();
    d.deprecatedUid = d.uniqueId;
    d.numInputChannels = 2;
    d.numOutputChannels = kind == FakeKind::wide ? wideChannels : 2;
    return d;
}

std::unique_ptr<PluginSlot> makeFakeSlot (FakeKind kind, double number)
{
    auto slot = std::make_unique<PluginSlot>();
    slot->description = makeFakeDescription (kind, number);
    juce::String error;
    slot->processor = TestPluginFormat::make (slot->description, error);
    // Counts the side-chain bus even while it is disabled; a null processor leaves the flag false.
    slot->hasSideChain = slot->processor != nullptr && slot->processor->getBusCount (true) > 1;
    return slot;
}

FakePlugin* fakeOf (PluginSlot* slot)
{
    return slot != nullptr ? dynamic_cast<FakePlugin*> (slot->processor.get()) : nullptr;
}

//==============================================================================
std::unique_ptr<FakePlugin> TestPluginFormat::make (const juce::PluginDescription& description, juce::String& error)
{
    const auto parts = juce::StringArray::fromTokens (description.fileOrIdentifier, ":", "");

    if (parts.size() < 2 || parts[0] != "orveltest")
    {
        error = unknownError;
        return {};
    }

    static const FakeKind kinds[] = { FakeKind::gain, FakeKind::latency, FakeKind::nanEmitter, FakeKind::loudEmitter,
                                      FakeKind::slow, FakeKind::wide, FakeKind::sideChain, FakeKind::sideChainRefusing,
                                      FakeKind::monoOnly, FakeKind::stereoOnly };

    // An identifier of two parts is accepted: juce::StringArray returns an empty string for the
    // absent third, which reads as 0.
    for (auto kind : kinds)
        if (parts[1] == kindName (kind))
            return std::make_unique<FakePlugin> (kind, parts[2].getDoubleValue(), description);

    error = unknownError;
    return {};
}

void TestPluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& identifier)
{
    juce::String error;
    juce::PluginDescription probe;
    probe.fileOrIdentifier = identifier;

    if (auto plugin = make (probe, error))
        results.add (new juce::PluginDescription (probe));
}

bool TestPluginFormat::fileMightContainThisPluginType (const juce::String& identifier)
{
    // Checks the prefix alone, so an unknown kind passes here and is refused by make.
    return identifier.startsWith ("orveltest:");
}

void TestPluginFormat::createPluginInstance (const juce::PluginDescription& description, double, int,
                                             PluginCreationCallback callback)
{
    juce::String error;
    auto plugin = make (description, error);
    // Runs before this method returns, with either a plug-in or null and the error text.
    callback (std::move (plugin), error);
}

} // namespace tarvik::test
