#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvik::sandbox
{

/** The words of the messages between a host and its sandbox children: one
    value tree per message, requests named by type, answered by one "reply".
    Built once, as statics. */
namespace ids
{
    // Requests.
    static const juce::Identifier load { "load" };
    static const juce::Identifier prepare { "prepare" };
    static const juce::Identifier getState { "getState" };
    static const juce::Identifier setState { "setState" };
    static const juce::Identifier showEditor { "showEditor" };
    static const juce::Identifier hideEditor { "hideEditor" };
    static const juce::Identifier getControls { "getControls" };
    static const juce::Identifier setControl { "setControl" };
    static const juce::Identifier setControlTo { "setControlTo" };
    static const juce::Identifier scan { "scan" };
    static const juce::Identifier sidechain { "sidechain" };
    // Replies and properties.
    static const juce::Identifier reply { "reply" };
    static const juce::Identifier id { "id" };
    static const juce::Identifier ok { "ok" };
    static const juce::Identifier error { "error" };
    static const juce::Identifier rate { "rate" };
    static const juce::Identifier block { "block" };
    static const juce::Identifier shm { "shm" };
    static const juce::Identifier signal { "signal" };
    static const juce::Identifier latency { "latency" };
    static const juce::Identifier inputs { "inputs" };
    static const juce::Identifier outputs { "outputs" };
    static const juce::Identifier data { "data" };
    static const juce::Identifier title { "title" };
    static const juce::Identifier format { "format" };
    static const juce::Identifier file { "file" };
    static const juce::Identifier index { "index" };
    static const juce::Identifier value { "value" };
    static const juce::Identifier text { "text" };
    static const juce::Identifier side { "side" };
    static const juce::Identifier sideOn { "sideOn" };
    static const juce::Identifier hung { "hung" }; // in a reply: the plug-in hangs in its processing
} // namespace ids

/** The word on the command line of a sandbox child, and the connection's id. */
static const char* const sandboxCommandWord = "tarvik-sandbox";

/** True when a command line starts a sandbox child: one of its tokens is the
    host's "--tarvik-sandbox:<pipe>". */
bool isSandboxCommandLine (const juce::String& commandLine);

/** How long the host waits for a reply, in milliseconds. */
constexpr int loadTimeoutMs = 20000;
constexpr int scanTimeoutMs = 60000;
constexpr int requestTimeoutMs = 4000;

/** How long a child's request waits for a plug-in busy in its processing
    before it answers that the plug-in hangs ("hung" true). Well inside the
    host's time-out, so the child's answer always comes. */
constexpr int childAudioLockWaitMs = 1000;

/** One message as bytes: the tree in JUCE's value-tree stream form. */
juce::MemoryBlock writeMessage (const juce::ValueTree& tree);

/** The tree of one message; an invalid tree when the bytes are not one
    well-formed tree (see isWellFormedMessage). */
juce::ValueTree readMessage (const juce::MemoryBlock& block);

/** True when the bytes are exactly one value tree in JUCE's stream form with
    every count within the bytes that follow and at most 32 levels deep.
    Nothing else is handed to JUCE's reader, which trusts the counts. */
bool isWellFormedMessage (const juce::MemoryBlock& block);

/** A reply tree for a request, carrying the request's "id". */
juce::ValueTree makeReply (const juce::ValueTree& request);

/** Plug-in state as it travels in "data", and back. Decoding fails (false)
    for text that is not JUCE's base-64 form. */
juce::String encodeState (const juce::MemoryBlock& state);
bool decodeState (const juce::String& text, juce::MemoryBlock& state);

/** A plug-in description as a child tree, and back (false when the tree is
    not a readable description). */
juce::ValueTree descriptionToTree (const juce::PluginDescription& description);
bool treeToDescription (const juce::ValueTree& tree, juce::PluginDescription& description);

} // namespace tarvik::sandbox
