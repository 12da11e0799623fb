#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvik::test
{

/** A frame counter in a shared mapping of the file, so that what a child
    process counted survives its SIGKILL; null when the file cannot be made. */
inline std::atomic<std::uint64_t>* mapProgress (const juce::File& file)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_TRUNC, 0644);

    if (fd < 0 || ::ftruncate (fd, 4096) != 0)
        return nullptr;

    auto* memory = ::mmap (nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close (fd);
    return memory == MAP_FAILED ? nullptr : new (memory) std::atomic<std::uint64_t> (0);
}

} // namespace tarvik::test
