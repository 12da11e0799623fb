#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace tarvik
{

class AudioEngine;
class PluginChain;
struct PluginSlot;

/** The session file: the session tree (EngineSession::createSessionTree)
    written as UTF-8 XML, and read back for EngineSession::loadSessionTree.
    Free functions of the message thread; they own nothing. */
namespace session
{
constexpr int formatVersion = 3;

/** The extension of session files; older files end in legacyExtension and
    open the same way. */
constexpr const char* fileExtension = ".orvelrack";
constexpr const char* legacyExtension = ".tarvik";

/** The autosave in the application data folder: "Autosave" + fileExtension. */
constexpr const char* autosaveName = "Autosave";

/** The one problem of a tree that is no session. */
constexpr const char* notASessionMessage = "This file isn't a Orvel Rack session.";

/** The message of a slot that safe mode did not load. */
constexpr const char* heldBackMessage = "Held back by Safe Mode after an unexpected shutdown.";

/** The message of a slot whose plug-in description could not be read. */
constexpr const char* unreadableDescriptionMessage = "The plugin's description in the session can't be read.";

/** The forms of one slot in a file, shared by the session file and chain
    presets. Message thread. */

/** The state bytes a slot is stored with: a live plug-in's current state
    (asked outside any chain lock), an offline slot's stored bytes. While a
    CachedSandboxStates lives on the calling thread, a sandboxed plug-in's
    child is not asked: its state last received (see PluginStateReads), or
    the bytes its slot was loaded with when none came yet, stand in. */
juce::MemoryBlock slotState (PluginSlot& slot);

/** Sets the state of every Insert of the session tree whose uid is in
    states to those bytes (the others keep theirs). */
void putStates (juce::ValueTree& root, const std::map<juce::String, juce::MemoryBlock>& states);

/** For its scope, session trees and slot states made on this thread take a
    sandboxed plug-in's cached state and never wait on its child. */
class CachedSandboxStates
{
public:
    CachedSandboxStates() noexcept;
    ~CachedSandboxStates();

    static bool isOn() noexcept;

private:
    bool previous = false;

    JUCE_DECLARE_NON_COPYABLE (CachedSandboxStates)
};

/** The description element a slot is stored with: an offline slot's element
    as it was read (so it is written back unchanged), else the element of
    juce::PluginDescription::createXml. */
juce::ValueTree slotDescription (const PluginSlot& slot);

/** The root's requested channel count by the file's rule for whole
    numbers: a whole, finite number (decimal text or a number) clamped to
    0..128; absent, not finite or with a fraction gives 0 (automatic). */
int channelCountOf (const juce::ValueTree& root);

/** Decodes JUCE's base64 state text ("count.characters"); the count is
    checked against the characters before anything is allocated. Empty text
    is an empty state. False, with bytes empty, for damaged text. */
bool decodeState (const juce::String& text, juce::MemoryBlock& bytes);

/** An offline slot (fresh uid) that keeps the description, the element it
    was read from, the state and the reason it is offline. */
std::unique_ptr<PluginSlot> makeOfflineSlot (const juce::PluginDescription& description, const juce::ValueTree& element,
                                             const juce::MemoryBlock& state, const juce::String& message);
} // namespace session

/** Writes the tree as XML (declaration, UTF-8, lines of CR LF, attributes
    wrapped at 60 columns) to a temporary file beside the target, which then
    replaces the target; the parent folder is created. False when the tree
    gives no XML or the file cannot be written: the target is then left as
    it was. */
bool writeSessionFile (const juce::ValueTree& tree, const juce::File& file);

/** The tree of a session file, or an invalid tree for a missing or
    unparsable file (which EngineSession::loadSessionTree turns down). */
juce::ValueTree readSessionFile (const juce::File& file);

/** Sets the chain's fxOff from owner and appends one slot per Insert child
    that has a child element, until the chain is full. In safe mode the
    plug-ins of other makers stay offline with session::heldBackMessage. A
    plug-in that does not load, a description that cannot be read and
    damaged state text each add one line to problems; such slots stay
    offline and keep what the session held for the next save. With
    freshUids the slots keep their new uids instead of the stored ones. */
void restoreInserts (AudioEngine& engine, PluginChain& chain, const juce::ValueTree& owner,
                     const juce::String& targetName, bool safeMode, bool freshUids, juce::StringArray& problems);

} // namespace tarvik
