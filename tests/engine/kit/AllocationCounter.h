#pragma once

namespace tarvik::test
{

/** Counts the heap allocations made on the calling thread while it lives
    (operator new in every build, and malloc, calloc and realloc in builds
    without the address sanitizer, which owns those itself). Put one around
    audio-thread code to prove it never allocates. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    int count() const noexcept { return allocations; }

    /** True when malloc is counted too (a build without the sanitizer). */
    static bool countsMalloc() noexcept;

private:
    int allocations = 0;
    int* previous = nullptr;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};

} // namespace tarvik::test
