#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace tarvik
{

/** Writes the autosave on a thread of its own ("Orvel Rack autosave"), so
    that the window's thread only builds the session tree: the XML text and
    the file are made on the writer's thread, by writeSessionFile (a
    temporary file beside the target, moved over it once complete, so a
    crash while writing leaves the last good one).

    Each write is given a tree that nothing else holds (one just built,
    moved in): from then on the writer alone touches it. Writes go out in
    the order given; one given while an earlier one still waits takes its
    place, since only the latest matters. The states read for a write
    afterwards can follow it (writeStates): they are put in that write's
    tree, which goes out again, unless a later write was given meanwhile.
    A write that fails says so on the standard error.

    Owned by the session commands; the destructor writes what was given and
    waits for it. Any thread. */
class AutosaveWriter final : private juce::Thread
{
public:
    /** States by slot uid, as session::putStates takes them. */
    using States = std::map<juce::String, juce::MemoryBlock>;

    AutosaveWriter();
    ~AutosaveWriter() override;

    /** Hands the tree over to be written to the file; returns the number of
        this write (1, 2, ...). */
    int write (juce::ValueTree tree, const juce::File& file);

    /** Puts the states in the tree of write number and writes it again;
        nothing once a later write was given. */
    void writeStates (int number, States states);

    /** Waits until every write given has gone out; false when the last
        one that went out failed. */
    bool waitUntilWritten();

    /** Writes that went out (each going out of writeStates counts one). */
    int getNumWritten();

private:
    struct Job
    {
        int number = 0;
        juce::ValueTree tree; // invalid: the tree of the write before, with states
        States states;
        juce::File file;
    };

    void run() override;

    std::mutex lock;
    std::condition_variable changed;
    std::optional<Job> waiting;
    int given = 0;
    juce::File givenFile;
    int numWritten = 0;
    bool busy = false, lastWritten = true, ending = false;

    // The writer thread's own: the tree of the last write that went out.
    juce::ValueTree kept;
    int keptNumber = 0;

    JUCE_DECLARE_NON_COPYABLE (AutosaveWriter)
};

} // namespace tarvik
