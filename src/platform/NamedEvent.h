#pragma once

#include "platform/SharedMemoryFile.h"

#include <atomic>
#include <cstdint>

namespace tarvik::platform
{

/** An auto-reset event that two of our processes share by name: what Windows
    gives as a named event. It is one futex word in a small shared file
    "<name>.event" of the private runtime folder. A signal given while nobody
    waits stays set until the next wait takes it; several signals before a
    wait count as one; each wait that returns true takes the signal.
    Owned by one object in each process; wait and signal are for any thread
    and never allocate (signal is safe on the audio thread). */
class NamedEvent
{
public:
    /** Makes the event (not signalled) in folder; the maker deletes its file
        when destroyed. Returns null with a sentence in error when the name
        is not a plain file name or the file cannot be made. */
    static std::unique_ptr<NamedEvent> create (const juce::File& folder, const juce::String& name, juce::String& error);

    /** Opens an event that another process made in folder. */
    static std::unique_ptr<NamedEvent> open (const juce::File& folder, const juce::String& name, juce::String& error);

    /** Waits until the event is signalled and resets it; timeoutMs below 0
        waits without end. Returns false when the time ran out. */
    bool wait (int timeoutMs = -1) noexcept;

    /** Sets the event and wakes one waiter. */
    void signal() noexcept;

    /** Clears a signal that nobody took yet. */
    void reset() noexcept;

    const juce::String& getName() const noexcept { return name; }

    /** True for names of 1 to 64 letters, digits, '-' and '_'. */
    static bool isValidName (const juce::String& name);

private:
    NamedEvent (juce::String, std::unique_ptr<SharedMemoryFile>);

    juce::String name;
    std::unique_ptr<SharedMemoryFile> file;
    std::atomic<std::uint32_t>* word = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NamedEvent)
};

} // namespace tarvik::platform
