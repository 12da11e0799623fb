#include "desks/DeskFound.h"
#include "desks/WingState.h"

namespace tarvik::remote
{

namespace
{
constexpr int firstQueryMs = 400;
constexpr int queryMs = 250;
constexpr int sourceModeQueryMs = 150;
constexpr int wingChannels = 40;

/** The read's queries, one at a time on one link, with the stop message for
    a required address that does not answer. */
class WingReader
{
public:
    WingReader (OscLink& l, juce::String& e) : link (l), error (e) {}

    /** An optional query: whether it answered. */
    bool ask (const juce::String& address, int timeoutMs, OscMessage& reply)
    {
        return link.query (address, reply, timeoutMs);
    }

    /** A required query: false, with the error set, when it did not answer. */
    bool require (const juce::String& address, OscMessage& reply)
    {
        if (link.query (address, reply, queryMs))
            return true;
        error = "The WING stopped answering (at " + address + ").";
        return false;
    }

private:
    OscLink& link;
    juce::String& error;
};
} // namespace

bool readWingState (OscLink& link, WingState& state, juce::String& error,
                    const std::function<void (float)>& progress, const juce::String& io)
{
    const ScopedWingIo scope (io);
    state = WingState();
    state.io = wingIo();

    const auto card = wingIo() == "MOD";
    const int outputCount = card ? 64 : 48;
    const auto total = (float) (outputCount + wingChannels);
    const auto report = [&progress] (float value) { if (progress) progress (value); };

    WingReader reader (link, error);
    OscMessage reply;

    if (! reader.ask ("/io/altsw", firstQueryMs, reply))
    {
        error = "No answer from a WING at " + link.getIp() + ". Check the network cable and that the computer is on the same network.";
        return false;
    }
    state.altsw = juce::jlimit (0, 1, reply.getInt (0));

    if (card)
    {
        state.module = reader.ask ("/$syscfg/opt_mod", queryMs, reply) ? cleanDeskText (reply.getString()) : juce::String ("?");
        if (state.module == "NONE")
        {
            error = "There's no option card in the WING's module slot. Use USB instead, or fit a SoundGrid (WSG) or Dante card.";
            return false;
        }
    }

    for (int t = 1; t <= wingChannels; ++t)
    {
        WingChannel ch;
        // Names come from the desk and go on to strips, banners and sessions.
        if (reader.ask (wingChannelPath (t, "/$name"), queryMs, reply) && reply.getString().trim().isNotEmpty())
            ch.name = cleanDeskText (reply.getString());
        else if (reader.require (wingChannelPath (t, "/name"), reply))
            ch.name = cleanDeskText (reply.getString());
        else
            return false;

        if (! reader.require (wingChannelPath (t, "/in/conn/grp"), reply)) return false;
        ch.main.grp = reply.getString();
        if (! reader.require (wingChannelPath (t, "/in/conn/in"), reply)) return false;
        ch.main.in = wingSourceNumber (reply.getInt (1));
        if (! reader.require (wingChannelPath (t, "/in/conn/altgrp"), reply)) return false;
        ch.alt.grp = reply.getString();
        if (! reader.require (wingChannelPath (t, "/in/conn/altin"), reply)) return false;
        ch.alt.in = wingSourceNumber (reply.getInt (1));
        if (! reader.require (wingChannelPath (t, "/in/set/srcauto"), reply)) return false;
        ch.srcauto = juce::jlimit (0, 1, reply.getInt (0));
        if (! reader.require (wingChannelPath (t, "/in/set/altsrc"), reply)) return false;
        ch.altsrc = juce::jlimit (0, 1, reply.getInt (0));

        ch.stereo = reader.ask (wingChannelPath (t, "/in/set/$mode"), queryMs, reply) && reply.getString() != "M";
        ch.sourceStereo = ch.stereo;
        if (isWingDeskInput (ch.main.grp)
            && reader.ask ("/io/in/" + ch.main.grp + "/" + juce::String (ch.main.in) + "/mode", sourceModeQueryMs, reply))
            ch.sourceStereo = reply.getString() != "M";

        state.channels.push_back (ch);
        report ((float) t / total);
    }

    for (int i = 1; i <= outputCount; ++i)
    {
        WingSource out;
        if (! reader.require (wingOutPath (i, "/grp"), reply)) return false;
        out.grp = reply.getString();
        if (! reader.require (wingOutPath (i, "/in"), reply)) return false;
        out.in = wingSourceNumber (reply.getInt (1));
        state.outputs.push_back (out);

        // An unanswered mode is not "M": a plan for a pair read as single
        // inputs would leave out the split and return two channels as one.
        if (! reader.require (wingInPath (i, "/mode"), reply)) return false;
        state.inModes.add (reply.getString());
        report ((float) (wingChannels + i) / total);
    }
    return true;
}

} // namespace tarvik::remote
