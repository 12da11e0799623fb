#pragma once

#include "desks/OscLink.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace tarvik::remote
{

/** The highest number within any WING source group (the 64 channels of the
    card link); numbers read from a desk or a saved tree are kept in 1..64. */
constexpr int wingMaxSourceNumber = 64;

/** A source number as the desk could hold it: n limited to 1..64. */
int wingSourceNumber (int n);

/** One signal source as a WING channel or link output names it. */
struct WingSource
{
    juce::String grp { "OFF" }; // the group text as the desk reports it; "OFF": no source
    int in = 1;                 // 1-based number within the group

    /** grp, a space and in; "Off" for the group "OFF". */
    juce::String describe() const;
    /** grp from property grp (default "OFF"), in from property in (default 1,
        kept in 1..64). */
    static WingSource fromTree (const juce::ValueTree& node);
    /** A node of that type with properties grp and in. */
    juce::ValueTree toTree (const juce::Identifier& type) const;

    bool operator== (const WingSource& o) const { return grp == o.grp && in == o.in; }
    bool operator!= (const WingSource& o) const { return ! operator== (o); }
};

/** One input channel of the desk (WING channels 1 to 40). */
struct WingChannel
{
    juce::String name;
    WingSource main, alt;
    int srcauto = 0;
    int altsrc = 0;
    bool stereo = false;       // the channel's own mode is not "M"
    bool sourceStereo = false; // the desk input feeding main is not "M"

    /** True when the channel takes its Alt source from the computer link and
        its Main source from a desk input, as set-up leaves it (reads the
        thread's link group, wingIo). */
    bool isSetUp() const;
};

/** The picture of one WING's routing: made by a read or from a saved tree,
    used by one operation, then dropped. A plain value; any thread. */
struct WingState
{
    std::vector<WingChannel> channels; // channel 1 first; 40 after a read
    std::vector<WingSource> outputs;   // what link output 1, 2, ... carries to the computer
    juce::StringArray inModes;         // mode text of link input 1, 2, ...
    int altsw = 0;                     // 1: the desk plays its channels from their Alt sources
    juce::String io { "USB" };         // the link group: "USB" or "MOD"
    juce::String module;               // a "MOD" read's option card ("?" unanswered); never saved

    /** The mode of link input n (1-based); "M" beyond the list. */
    juce::String inModeOf (int n) const;
};

/** The WING link group of the calling thread ("USB" until a scope sets it);
    every address builder and group test below reads it. */
const juce::String& wingIo();

/** Sets the thread's link group for its lifetime (an empty value sets "USB")
    and puts the previous one back on every way out. Lives on one thread's stack. */
class ScopedWingIo
{
public:
    explicit ScopedWingIo (const juce::String& io);
    ~ScopedWingIo();

private:
    juce::String previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedWingIo)
};

/** "/ch/" + n + suffix. */
juce::String wingChannelPath (int n, const char* suffix);
/** "/io/out/" + wingIo + "/" + n + suffix: what link output n carries. */
juce::String wingOutPath (int n, const char* suffix);
/** "/io/in/" + wingIo + "/" + n + suffix: link input n. */
juce::String wingInPath (int n, const char* suffix);

/** One of the nine input groups and not the current link group. */
bool isWingDeskInput (const juce::String& grp);
/** One of the nine input groups, whatever the link. */
bool isWingSourceGroup (const juce::String& grp);
/** "card" on the "MOD" link, else "USB": the link's word in plan texts. */
juce::String wingLinkWord();
/** n, or "n/n+1" for a stereo pair. */
juce::String wingPairLabel (int n, bool stereo);
/** The channel number, then two spaces and the name when it has one. */
juce::String wingChannelLabel (int n, const WingChannel& channel);

/** Reads the desk at link into state over the link group io ("USB" or
    "MOD"), one query at a time; true when the whole picture was read, false
    with a whole sentence in error otherwise (state then holds what was read
    before); every link output's source and every link input's mode must
    answer. Numbers are kept in the desk's ranges. progress, when set, gets
    0..1 on the calling thread. Blocks: run it on the "Desk remote" worker,
    never on the message thread. */
bool readWingState (OscLink& link, WingState& state, juce::String& error,
                    const std::function<void (float)>& progress, const juce::String& io);

/** The saved tree WingRouting of the state (module is not saved). */
juce::ValueTree wingStateToTree (const WingState& state);
/** The state of a saved tree; missing parts take their defaults, numbers are
    kept in the desk's ranges, an invalid tree gives the default state. Never
    fails. */
WingState wingStateFromTree (const juce::ValueTree& tree);

} // namespace tarvik::remote
