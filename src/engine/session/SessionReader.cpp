// Reading the records of a session tree back into the engine. Nothing read
// from a file is trusted: a value that is not finite takes its default,
// levels, pans and indexes are kept to their ranges, state text is checked
// before it is decoded, and what cannot be loaded stays as an offline slot
// that the next save writes back as it came.
#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tarvik
{

namespace ids = sessionids;

namespace
{
constexpr float minLevelDb = -60.0f;
constexpr float maxLevelDb = 10.0f;
constexpr float minTrimDb = -24.0f;
constexpr float maxTrimDb = 24.0f;
constexpr int lastDevicePort = engine::numChannels - 1;

/** A number attribute, or nothing when it is absent, not a number or not
    finite ("inf" and "nan" read as numbers in JUCE). */
bool numberOf (const juce::var& value, double& number)
{
    if (value.isVoid())
        return false;

    if (value.isString())
    {
        const auto text = value.toString().trim().toStdString();
        char* end = nullptr;
        number = std::strtod (text.c_str(), &end);

        if (text.empty() || end != text.c_str() + text.size())
            return false;
    }
    else
    {
        number = (double) value;
    }

    return std::isfinite (number);
}

/** A float kept to lo..hi; absent or not finite gives the fallback. */
float floatIn (const juce::ValueTree& element, const juce::Identifier& name, float lo, float hi, float fallback)
{
    double number = 0.0;
    return numberOf (element.getProperty (name), number) ? juce::jlimit (lo, hi, (float) number) : fallback;
}

/** An integer in lo..hi; absent, not a whole number or outside the range
    gives the fallback, so a damaged index never names another port. */
int intIn (const juce::ValueTree& element, const juce::Identifier& name, int lo, int hi, int fallback)
{
    double number = 0.0;

    if (! numberOf (element.getProperty (name), number) || number != std::floor (number) || number < lo || number > hi)
        return fallback;

    return (int) number;
}

bool boolIn (const juce::ValueTree& element, const juce::Identifier& name, bool fallback)
{
    const auto value = element.getProperty (name);

    if (value.isVoid())
        return fallback;

    double number = 0.0;
    return numberOf (value, number) ? number != 0.0 : (bool) value;
}

/** The key sources of a keys text: decimal codes, at most four; empty
    items and codes that name no source (0 among them) are skipped. */
std::vector<int> keysFrom (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");
    std::vector<int> keys;

    for (const auto& token : tokens)
    {
        if (keys.size() >= (size_t) engine::maxKeySources)
            break;

        if (const auto code = token.getIntValue(); keycode::namesSource (code))
            keys.push_back (code);
    }

    return keys;
}
} // namespace

int session::channelCountOf (const juce::ValueTree& root)
{
    double number = 0.0;

    // Clamped as a double: "1e308" must never reach an int conversion.
    if (! numberOf (root.getProperty (ids::channelCount), number) || number != std::floor (number))
        return 0;

    return (int) juce::jlimit (0.0, (double) engine::numChannels, number);
}

bool session::decodeState (const juce::String& text, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (text.isEmpty())
        return true;

    const auto dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 10 || ! text.substring (0, dot).containsOnly ("0123456789"))
        return false;

    const auto count = text.substring (0, dot).getLargeIntValue();
    const auto characters = (juce::int64) text.length() - dot - 1;

    if (count > (characters * 6 + 7) / 8)
        return false;

    return bytes.fromBase64Encoding (text);
}

std::unique_ptr<PluginSlot> session::makeOfflineSlot (const juce::PluginDescription& description,
                                                      const juce::ValueTree& element, const juce::MemoryBlock& state,
                                                      const juce::String& message)
{
    auto slot = std::make_unique<PluginSlot>();
    slot->description = description;
    slot->savedDescription = element.createCopy();
    slot->state = state;
    slot->message = message;
    return slot;
}

void EngineBus::readFrom (const juce::ValueTree& element)
{
    if (element.hasProperty (ids::name))
        name = element[ids::name].toString();

    stereo.store (boolIn (element, ids::stereo, true));
    preFader.store (boolIn (element, ids::preFader, true));
    faderDb.store (floatIn (element, ids::faderDb, minLevelDb, maxLevelDb, 0.0f));
    mute.store (boolIn (element, ids::mute, false));
    outLeft.store (intIn (element, ids::outLeft, -1, lastDevicePort, isMain ? 0 : -1));
    outRight.store (intIn (element, ids::outRight, -1, lastDevicePort, isMain ? 1 : -1));

    if (! isMain)
        group.store (boolIn (element, ids::group, false));

    input.store (intIn (element, ids::input, -2, lastDevicePort, -2));
}

void EngineChannel::readFrom (AudioEngine& engine, int index, const juce::ValueTree& element)
{
    if (! isChannelTarget (index))
        return;

    auto& channel = *engine.channels.getUnchecked (index);

    if (element.hasProperty (ids::name))
        channel.name = element[ids::name].toString();

    if (element.hasProperty (ids::colour))
        channel.colour = (juce::uint32) element[ids::colour].toString().getHexValue32();

    channel.trimDb.store (floatIn (element, ids::trimDb, minTrimDb, maxTrimDb, 0.0f));
    channel.faderDb.store (floatIn (element, ids::faderDb, minLevelDb, maxLevelDb, 0.0f));
    channel.pan.store (floatIn (element, ids::pan, -1.0f, 1.0f, 0.0f));
    channel.mute.store (boolIn (element, ids::mute, false));
    channel.solo.store (boolIn (element, ids::solo, false));
    channel.toMain.store (boolIn (element, ids::toMain, true));
    channel.directOut.store (intIn (element, ids::directOut, -1, lastDevicePort, -1));
    channel.directOutPre.store (boolIn (element, ids::directOutPre, false));
    // Zero or less means no desk channel; a desk has far fewer than this.
    channel.deskChannel.store (juce::jmax (0, intIn (element, ids::deskChannel, std::numeric_limits<int>::min(),
                                                     engine::numChannels, 0)));
    channel.group.store (intIn (element, ids::group, -1, engine::numBuses - 1, -1));
    channel.focus = intIn (element, ids::focus, roleAuto, roleNeverDips, roleAuto);
    channel.recallSafe.store (boolIn (element, ids::recallSafe, false));
    channel.armed.store (boolIn (element, ids::armed, false));
    channel.input.store (intIn (element, ids::input, -1, lastDevicePort, -1));
    channel.noInput.store (boolIn (element, ids::noInput, false));

    // Sends without an item, or with one that is no number, keep their level.
    juce::StringArray tokens;
    tokens.addTokens (element[ids::sends].toString(), ",", "");

    for (int i = 0; i < tokens.size() && i < engine::numBuses; ++i)
    {
        double level = 0.0;

        if (numberOf (tokens[i], level))
            channel.sends[i].store (juce::jlimit (minLevelDb, maxLevelDb, (float) level));
    }
}

void restoreInserts (AudioEngine& engine, PluginChain& chain, const juce::ValueTree& owner,
                     const juce::String& targetName, bool safeMode, bool freshUids, juce::StringArray& problems)
{
    chain.fxOff.store (boolIn (owner, ids::fxOff, false));

    for (const auto& insert : owner)
    {
        if (! insert.hasType (ids::Insert) || insert.getNumChildren() == 0)
            continue;

        // The rest would be dropped by a full chain; none of it is loaded.
        if (! chain.hasRoom())
            break;

        const auto element = insert.getChild (0);
        juce::PluginDescription description;
        const auto xml = element.createXml();
        const auto readable = xml != nullptr && description.loadFromXml (*xml);
        const auto pluginName = readable ? description.name : element.getProperty ("name", "A plugin").toString();

        juce::MemoryBlock state;

        if (! session::decodeState (insert[ids::state].toString(), state))
            problems.add (targetName + ": " + pluginName + " - its saved settings are damaged and were not restored.");

        std::unique_ptr<PluginSlot> slot;

        if (! readable)
        {
            slot = session::makeOfflineSlot (description, element, state, session::unreadableDescriptionMessage);
            problems.add (targetName + ": " + pluginName + " - " + session::unreadableDescriptionMessage);
        }
        else
        {
            // The scanned entry, when there is one, says who made the plug-in:
            // a session cannot make a stranger's plug-in pass for the maker's.
            const auto known = engine.chains().findKnownPlugin (description);
            const auto trusted = Chains::isMakersOwn (known ? known->manufacturerName : description.manufacturerName);

            if (safeMode && ! trusted)
            {
                slot = session::makeOfflineSlot (description, element, state, session::heldBackMessage);
            }
            else
            {
                juce::String error;
                slot = engine.chains().instantiatePlugin (description, error, chain.channelMode.load());

                if (slot != nullptr)
                {
                    if (state.getSize() > 0)
                        slot->processor->setStateInformation (state.getData(), (int) state.getSize());
                }
                else
                {
                    problems.add (targetName + ": " + description.name + " - " + error);
                    slot = session::makeOfflineSlot (description, element, state, error);
                }
            }
        }

        slot->bypassed.store (boolIn (insert, ids::bypassed, false));

        if (insert.hasProperty (ids::uid) && ! freshUids)
            slot->uid = insert[ids::uid].toString();

        slot->keys = keysFrom (insert[ids::keys].toString());
        slot->sideChainOn = ! slot->keys.empty();
        chain.insertSlot (std::move (slot), -1);
    }
}

} // namespace tarvik
