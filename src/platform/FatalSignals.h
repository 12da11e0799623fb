#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvik::platform
{

/** What a dying process calls before it ends: the crash layer of this
    system, standing in for the unhandled-exception filter, the abort signal
    and the pure-call handler of other platforms.

    Each callback runs on the failing thread, inside a signal handler or a
    terminate handler: it may use only static buffers and async-signal-safe
    calls (no heap, no locks, no JUCE). */
struct FatalHandlers
{
    /** A fatal signal: "SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE" or "SIGABRT". */
    void (*onSignal) (const char* signalName) = nullptr;

    /** std::terminate with an exception in flight (a throw nobody caught). */
    void (*onUncaughtException)() = nullptr;

    /** A call of a pure virtual function. */
    void (*onPureVirtualCall)() = nullptr;
};

/** Installs the handlers for the life of the process: sigaction for SIGSEGV,
    SIGBUS, SIGILL, SIGFPE and SIGABRT (on an alternate stack, so a stack
    overflow is caught too: the calling thread's is static, and every thread
    the process starts gets its own when it starts, see below), a terminate
    handler and the pure-virtual-call hook. After a callback returns, the
    process ends as it would have without them: the signal's previous action
    is restored and the signal raised again, the previous terminate handler
    runs, a pure virtual call aborts. Callbacks on two threads may run at
    once; the callbacks decide which one reports. Only the first call in a
    process installs anything; it returns false for every later call. Call
    from the message thread.

    A program that links these handlers starts every thread (its own, the
    framework's and those of libraries it loads) through a pthread_create of
    this layer, which gives the thread an alternate signal stack of 128 KiB
    behind a guard page for its whole life; when that memory cannot be
    mapped, the thread takes the one reserved stack if no other thread holds
    it. */
bool installFatalHandlers (const FatalHandlers& handlers);

/** Captures up to maxFrames return addresses of the calling thread, innermost
    first. Async-signal-safe once installFatalHandlers has run (it loads the
    unwinder beforehand). Returns the number captured. */
int captureStackFrames (void** frames, int maxFrames) noexcept;

/** Called by findFrameModules for each frame that lies in a mapped file: the
    file's full path and the frame's offset from the file's load address. */
using FrameModuleVisitor = void (*) (void* context, int frameIndex, const char* modulePath, std::uintptr_t offset);

/** Looks up the module of every frame from /proc/self/maps, using only
    system calls and static buffers (safe in a signal handler; not reentrant).
    Frames in no file (anonymous memory, the vdso) are not visited. */
void findFrameModules (void* const* frames, int count, FrameModuleVisitor visit, void* context) noexcept;

} // namespace tarvik::platform
