#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

/** The file "running.marker" in the application data folder, which lies
    there while the program runs: found at start-up, it tells that the last
    run did not end cleanly, and the autosaved session comes back in safe
    mode. Only the file's presence is ever read; its text (the start time) is
    for people.

    Owned by the application object, which makes it early in start-up and
    removes the file late in shutdown; the main window reaches it through its
    AppContext. Message thread only. */
class RunningMarker
{
public:
    static constexpr const char* fileName = "running.marker";

    /** Keeps the file; existedAtStart stays false until markRunning. */
    explicit RunningMarker (const juce::File& markerFile);

    /** Notes whether the file was there (a folder of that name does not
        count), creates its folder and writes the current local time into
        it. A folder or file that cannot be written leaves no marker and is
        not an error. Returns existedAtStart. */
    bool markRunning();

    /** Deletes the file. True when it is gone afterwards, also when it was
        never there. */
    bool remove();

    const juce::File& getFile() const noexcept { return file; }

    /** The file was there when markRunning ran. The command that starts the
        held-back plug-ins sets it back to false. */
    bool existedAtStart = false;

private:
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE (RunningMarker)
};

} // namespace tarvik
