// Vocal focus: the roles guessed from channel names. Message thread; the dips
// that follow the roles run in VocalFocusProcess.cpp.
#include "engine/mixer/Mixer.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

namespace
{
const char* const leadWords[] = { "pastor", "preach", "pulpit", "sermon", "speech", "speak", "lectern", "mc ",
                                  "host", "lead vo", "leadvo", "lead ", "minister", "bishop", "rev " };
const char* const voiceWords[] = { "vox", "vocal", "voc", "bv", "bgv", "choir", "singer", "worship", "voice",
                                   "harmony", "alto", "tenor", "soprano", "praise" };
const char* const instrumentWords[] = { "kick", "snare", "tom", "oh", "overhead", "hat", "hh", "cym", "ride", "drum",
                                        "kit", "perc", "bass", "keys", "key ", "piano", "organ", "synth", "pad", "gtr",
                                        "guitar", "acoustic", "ag ", "eg ", "band", "track", "click", "horn", "sax",
                                        "trumpet", "trombone", "violin", "string", "cajon", "conga", "bongo",
                                        "talking drum", "shaker", "playback", "aux in", "laptop", "music" };

// An entry matches only where a word of the name begins, since the search puts a space before it,
// but it may end inside that word: "voc" finds "Vocals", while "oh" is not found in "John". An
// entry that ends in a space has to match a whole word, so "mc " finds "MC 2" and not "McCoy".
template <size_t size>
bool padded (const juce::String& text, const char* const (&words)[size])
{
    for (const auto* word : words)
        if (text.contains (" " + juce::String (word)))
            return true;

    return false;
}

} // namespace

int classifyChannelRole (const juce::String& name)
{
    auto text = name.toLowerCase();

    for (auto separator : juce::String ("_-./()"))
        text = text.replaceCharacter (separator, ' ');

    // The space in front lets the first word of the name match, and the one behind lets an entry
    // such as "mc " match a name that ends with it.
    text = " " + text + " ";

    // The order of the three tests settles names that fit several lists: "Choir Pad" is a voice,
    // because the voice words are tried before "pad".
    if (padded (text, leadWords))
        return roleLead;

    if (padded (text, voiceWords))
        return roleVoice;

    if (padded (text, instrumentWords))
        return roleInstrument;

    return roleOther;
}

void Mixer::refreshChannelRoles()
{
    // A focus other than roleAuto wins over the name.
    for (auto* channel : channels)
        channel->effectiveRole.store (channel->focus != roleAuto ? channel->focus : classifyChannelRole (channel->name));
}

} // namespace tarvik
