#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

class AudioEngine;

/** The session as a whole: the tree the session file holds, read from the
    rooms and written back into them, and the empty session.

    Owned by AudioEngine (engine.session()); the state is the rooms' own.
    Message thread (EngineSession.cpp, SessionWriter.cpp, SessionReader.cpp). */
class EngineSession
{
public:
    explicit EngineSession (AudioEngine& owner);

    /** The whole session: root TarvikSession, Main, the buses in use, the
        128 channels with their inserts, the Scenes and UserKeys sections. */
    juce::ValueTree createSessionTree();

    /** Replaces the session by the tree. A tree that is no session changes
        nothing and gives the one problem session::notASessionMessage; else
        every value is read with the damaged ones mended, and each plug-in
        that stays offline adds a line. Safe mode keeps other makers'
        plug-ins offline. An empty list means everything loaded. */
    juce::StringArray loadSessionTree (const juce::ValueTree& tree, bool safeMode);

    /** An empty session: no scenes, default keys, automatic channel count,
        Main back to its outputs, no buses, every channel reset. */
    void resetSession();

private:
    AudioEngine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineSession)
};

} // namespace tarvik
