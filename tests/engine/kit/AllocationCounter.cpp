// Replaces the global allocation functions of the test program so that
// allocations on a thread under a ScopedAllocationCounter are counted. The
// replacements forward to glibc's allocator, so nothing else changes.
#include "engine/kit/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if ! defined(__SANITIZE_ADDRESS__)
// These are glibc's own entry points, which no public header declares. The replacements below need
// them because calling malloc from inside malloc would never end.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}
#endif

namespace
{
// The counter that is active on this thread, or null when nothing is counted. It starts as a
// constant, so reading it inside malloc runs no initialiser that could allocate.
thread_local int* activeCounter = nullptr;

// This runs inside the allocation functions, so it must not allocate itself.
inline void countAllocation() noexcept
{
    if (activeCounter != nullptr)
        ++*activeCounter;
}

// Every allocation is counted once, here.
void* countedMalloc (std::size_t size) noexcept
{
    countAllocation();
#if defined(__SANITIZE_ADDRESS__)
    return std::malloc (size == 0 ? 1 : size);
#else
    // Calling malloc here would reach the replacement below and count the same allocation twice. A
    // size of 0 becomes 1 because operator new must return a real pointer, while malloc (0) may
    // return null and would look like a failure.
    return __libc_malloc (size == 0 ? 1 : size);
#endif
}

void* countedAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    countAllocation();
    auto align = static_cast<std::size_t> (alignment);
    // posix_memalign refuses alignments smaller than a pointer, so on a 64-bit system a request
    // for 4 becomes 8.
    align = align < sizeof (void*) ? sizeof (void*) : align;
#if defined(__SANITIZE_ADDRESS__)
    void* p = nullptr;
    // Failure is reported through the return value, so it is turned into null here for the callers
    // to test.
    return posix_memalign (&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
#else
    return __libc_memalign (align, size == 0 ? 1 : size);
#endif
}

// Plain and aligned blocks come from the same allocator and are freed the same way, so one
// function serves all the delete operators. Releases are not counted.
void release (void* p) noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    std::free (p);
#else
    __libc_free (p);
#endif
}

void* allocateOrThrow (std::size_t size)
{
    if (auto* p = countedMalloc (size))
        return p;

    throw std::bad_alloc();
}
} // namespace

#if ! defined(__SANITIZE_ADDRESS__)
// Defined in the program itself, these take the place of the library's versions, so allocations
// made by C code and by libraries are counted as well.
extern "C"
{
void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    // A call counts as one allocation even when the block stays where it is, since the caller
    // cannot rely on that.
    countAllocation();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    __libc_free (p);
}
}
#endif

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }

// The nothrow forms pass null on to the caller where the forms above throw.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc (size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = countedAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = countedAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}

// The size and alignment given to the other forms are not needed, as the allocator finds the block
// from its address.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace tarvik::test
{

// The counter active before is kept so that scopes can be nested. While an inner one lives, the
// outer stands still: with 2 counted outside and 3 inside, the outer goes on from 2.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept : previous (activeCounter)
{
    activeCounter = &allocations;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Counters have to end on the thread that made them and in reverse order, as locals do, or the
    // pointer would be left on a counter that is gone.
    activeCounter = previous;
}

// Lets a test skip checks on malloc where only operator new is counted.
bool ScopedAllocationCounter::countsMalloc() noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

} // namespace tarvik::test
