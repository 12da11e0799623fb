#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarvik::platform
{

/** A file mapped read-write and shared by two of our processes: what Windows
    gives as a memory-mapped temporary file. The creating process makes the
    file exclusively (never over an existing file or through a link) with mode
    0600, zero-filled, holds a shared lock on it while it lives (so
    removeStaleRuntimeFiles leaves it alone) and deletes it when destroyed.
    The other process opens it and only unmaps it. Owned by one object; the
    mapping may be read and written from any thread. */
class SharedMemoryFile
{
public:
    ~SharedMemoryFile();

    /** Creates and maps a new file of size bytes. Returns null with a whole
        sentence in error when the file exists, cannot be made or mapped. */
    static std::unique_ptr<SharedMemoryFile> create (const juce::File& file, size_t size, juce::String& error);

    /** Maps an existing file made by create: a plain file of this user, no
        link, at least size bytes long (only size bytes are mapped). Returns
        null with a whole sentence in error otherwise. */
    static std::unique_ptr<SharedMemoryFile> open (const juce::File& file, size_t size, juce::String& error);

    void* getData() const noexcept { return data; }
    size_t getSize() const noexcept { return size; }
    const juce::File& getFile() const noexcept { return file; }

private:
    SharedMemoryFile (juce::File, int fd, void* data, size_t size, bool owner);

    juce::File file;
    int fd = -1;
    void* data = nullptr;
    size_t size = 0;
    bool owner = false;

    JUCE_DECLARE_NON_COPYABLE (SharedMemoryFile)
};

} // namespace tarvik::platform
