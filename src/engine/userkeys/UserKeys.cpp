/*
 * Saves the user keys to a ValueTree section and rebuilds them from one. writeTo makes an element
 * for each key that is not empty, with nested elements for its tempo targets; readFrom clears the
 * keys, then has readKey fill those whose index is valid. Channel lists travel as comma-separated
 * text and pass through keepChannelsOnce on the way in, which keeps them in range and free of
 * repeats. A load or reset ends with a single call of changed(), which tells the listener.
 */
#include "engine/userkeys/UserKeys.h"

#include "engine/chains/TargetId.h"
#include "engine/userkeys/UserKeyIds.h"

#include <array>

namespace tarvik
{

namespace ids = userkeyids;

namespace
{
juce::String joinChannels (const juce::Array<int>& channels)
{
    juce::StringArray items;

    for (auto channel : channels)
        items.add (juce::String (channel));

    return items.joinIntoString (",");
}

// Needed because getIntValue is lenient: it would read "3x" as 3 and an empty item as 0, a real
// channel. "-5" passes here and is dropped later by keepChannelsOnce.
bool isWholeDecimal (const juce::String& item)
{
    const auto digits = item.startsWithChar ('-') ? item.substring (1) : item;

    // Nine digits always fit an int; anything longer is no channel anyway.
    return digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789");
}

// The fallbacks equal the defaults of TempoTarget. A missing param becomes -1, which setTempo
// skips.
TempoTarget readTempoTarget (const juce::ValueTree& element)
{
    TempoTarget t;
    t.uid = element.getProperty (ids::uid, juce::String()).toString();
    t.param = (int) element.getProperty (ids::param, -1);
    t.paramName = element.getProperty (ids::paramName, juce::String()).toString();
    t.ms = (bool) element.getProperty (ids::ms, true);
    t.note = (double) element.getProperty (ids::note, 1.0);
    return t;
}
} // namespace

// The text "3, 3,x,-1,7" first gives 3, 3, -1, 7, as "x" is no number, and then 3, 7.
juce::Array<int> parseUserKeyChannels (const juce::String& text)
{
    juce::StringArray items;
    items.addTokens (text, ",", {});
    juce::Array<int> channels;

    for (auto item : items)
    {
        item = item.trim();

        if (isWholeDecimal (item))
            channels.add (item.getIntValue());
    }

    keepChannelsOnce (channels);
    return channels;
}

// Compacts the list in place, keeping the first of each repeat and the order. The write position
// never passes the read position, so no unread entry is overwritten: 2, 5, 2, -1, 7 turns into 2,
// 5, 7, -1, 7 and is then cut to three entries.
void keepChannelsOnce (juce::Array<int>& channels)
{
    std::array<bool, engine::numChannels> seen {};
    int kept = 0;

    for (auto c : channels)
    {
        // The range tests must come first, as they guard the index into seen.
        if (c < 0 || c >= engine::numChannels || seen[(size_t) c])
            continue;

        seen[(size_t) c] = true;
        channels.setUnchecked (kept++, c);
    }

    channels.resize (kept);
}

//==============================================================================
void UserKeys::changed() const
{
    if (onChange)
        onChange();
}

void UserKeys::reset()
{
    // Assigning a whole new key also clears what is not stored, such as tap times and the time of
    // the last hit.
    for (auto& key : keys)
        key = UserKey();

    changed();
}

juce::ValueTree UserKeys::writeTo() const
{
    juce::ValueTree section (ids::UserKeys);

    for (int i = 0; i < numKeys; ++i)
    {
        const auto& key = keys[i];

        if (key.isEmpty())
            continue;

        juce::ValueTree element (ids::Key);
        // Empty keys are skipped, so an element's position does not tell which key it is.
        element.setProperty (ids::index, i, nullptr);
        element.setProperty (ids::name, key.name, nullptr);
        element.setProperty (ids::kind, userKeyKindId (key.kind), nullptr);
        element.setProperty (ids::channels, joinChannels (key.channels), nullptr);
        element.setProperty (ids::target, key.target, nullptr);
        element.setProperty (ids::pluginUid, key.pluginUid, nullptr);
        element.setProperty (ids::fixedBpm, key.fixedBpm, nullptr);
        // A colour with alpha 0 counts as none and is written as empty text, so its other bits are
        // lost: 0x00ff0000 loads back as 0.
        element.setProperty (ids::colour, (key.colour >> 24) != 0 ? juce::String::toHexString ((int) key.colour) : juce::String(), nullptr);
        element.setProperty (ids::fKey, key.fKey, nullptr);
        element.setProperty (ids::outDevice, key.outDevice, nullptr);
        element.setProperty (ids::outType, key.outType, nullptr);
        element.setProperty (ids::outChannel, key.outChannel, nullptr);
        element.setProperty (ids::outNumber, key.outNumber, nullptr);
        element.setProperty (ids::outValue, key.outValue, nullptr);
        element.setProperty (ids::ignoreRepeatMs, key.ignoreRepeatMs, nullptr);
        element.setProperty (ids::minVelocity, key.minVelocity, nullptr);
        element.setProperty (ids::selfSwitching, key.selfSwitching, nullptr);
        element.setProperty (ids::hold, key.hold, nullptr);
        // The comma separates the uids when read back, so a uid must not contain one.
        element.setProperty (ids::plugins, key.plugins.joinIntoString (","), nullptr);
        element.setProperty (ids::off, key.off, nullptr);
        element.setProperty (ids::bpm, key.bpm, nullptr);
        element.setProperty (ids::midi, key.midi, nullptr);
        element.setProperty (ids::midiChannel, key.midiChannel, nullptr);
        element.setProperty (ids::midiNumber, key.midiNumber, nullptr);

        for (const auto& t : key.tempoTargets)
        {
            juce::ValueTree delay (ids::Delay);
            delay.setProperty (ids::uid, t.uid, nullptr);
            delay.setProperty (ids::param, t.param, nullptr);
            delay.setProperty (ids::paramName, t.paramName, nullptr);
            delay.setProperty (ids::ms, t.ms, nullptr);
            delay.setProperty (ids::note, t.note, nullptr);
            element.appendChild (delay, nullptr);
        }

        section.appendChild (element, nullptr);
    }

    return section;
}

void UserKeys::readFrom (const juce::ValueTree& section)
{
    // Does what reset() does but without its notice, so the listener is not called while the keys
    // are half loaded. Keys that have no element in the section end up empty.
    for (auto& key : keys)
        key = UserKey();

    // Every child counts, whatever its type, as older writers may have named
    // it otherwise; only the index decides.
    for (const auto& element : section)
    {
        // An element without an index gets -1 and is skipped. If two share an index, the later one
        // overwrites plain values and plug-ins, while channels and tempo targets add up.
        const auto index = (int) element.getProperty (ids::index, -1);

        if (index >= 0 && index < numKeys)
            readKey (keys[index], element);
    }

    changed();
}

void UserKeys::readKey (UserKey& key, const juce::ValueTree& element)
{
    key.name = element.getProperty (ids::name, juce::String()).toString();
    key.kind = userKeyKindFromId (element.getProperty (ids::kind, "plugins").toString());
    key.channels.addArray (parseUserKeyChannels (element.getProperty (ids::channels, juce::String()).toString()));
    keepChannelsOnce (key.channels); // two elements of one key add up, still one entry per channel
    key.target = (int) element.getProperty (ids::target, -1);
    key.pluginUid = element.getProperty (ids::pluginUid, juce::String()).toString();
    // Taken as stored; setTempo limits it to 40..240 when the key fires.
    key.fixedBpm = (double) element.getProperty (ids::fixedBpm, 120.0);

    const auto colour = element.getProperty (ids::colour, juce::String()).toString();
    // Empty text leaves the field alone: 0 after the clearing in readFrom, or the colour from an
    // earlier element of the same key.
    if (colour.isNotEmpty())
        key.colour = (juce::uint32) colour.getHexValue32();

    key.fKey = (int) element.getProperty (ids::fKey, 0);
    key.outDevice = element.getProperty (ids::outDevice, juce::String()).toString();
    key.outType = (int) element.getProperty (ids::outType, 2);
    key.outChannel = (int) element.getProperty (ids::outChannel, 1);
    key.outNumber = (int) element.getProperty (ids::outNumber, 0);
    key.outValue = (int) element.getProperty (ids::outValue, 127);
    key.ignoreRepeatMs = (int) element.getProperty (ids::ignoreRepeatMs, 80);
    key.minVelocity = (int) element.getProperty (ids::minVelocity, 1);
    key.selfSwitching = (bool) element.getProperty (ids::selfSwitching, false);
    key.hold = (bool) element.getProperty (ids::hold, false);

    juce::StringArray uids;
    uids.addTokens (element.getProperty (ids::plugins, juce::String()).toString(), ",", {});
    // Drops the blank left by text such as "a,,b", so that no key holds an empty uid and the
    // emptiness test stays true to the list.
    uids.removeEmptyStrings();
    key.plugins = uids;

    key.off = (bool) element.getProperty (ids::off, false);
    key.bpm = (double) element.getProperty (ids::bpm, 120.0);
    // Keeps the value within Trigger: a stored 7 becomes 3, programTrigger, and -1 becomes 0, no
    // trigger.
    key.midi = juce::jlimit (0, 3, (int) element.getProperty (ids::midi, 0));
    key.midiChannel = (int) element.getProperty (ids::midiChannel, 1);
    // Not limited here: outside 0..127 midiTriggerText shows nothing, and no incoming message can
    // match.
    key.midiNumber = (int) element.getProperty (ids::midiNumber, 0);

    // Each child is taken as a tempo target whatever its type, as readFrom does with the keys.
    for (const auto& child : element)
        key.tempoTargets.push_back (readTempoTarget (child));
}

} // namespace tarvik
