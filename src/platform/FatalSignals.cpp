#include "platform/FatalSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvik::platform
{
namespace
{
constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int numFatalSignals = static_cast<int> (sizeof (fatalSignals) / sizeof (fatalSignals[0]));

std::atomic<bool> installed { false };
FatalHandlers current;
struct sigaction previousActions[numFatalSignals];
std::terminate_handler previousTerminate = nullptr;

// Big enough for the record writer and the unwinder after a stack overflow.
constexpr std::size_t alternateStackBytes = 128 * 1024;

// The thread that installs the handlers (the message thread) uses this one;
// every thread started later gets its own (see pthread_create below).
alignas (16) char alternateStack[alternateStackBytes];

// For one thread at a time whose own stack could not be mapped.
alignas (16) char reservedStack[alternateStackBytes];
std::atomic<bool> reservedStackTaken { false };

const char* nameOfSignal (int sig) noexcept
{
    switch (sig)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS:  return "SIGBUS";
        case SIGILL:  return "SIGILL";
        case SIGFPE:  return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default:      return "SIGNAL_OTHER";
    }
}

int indexOfSignal (int sig) noexcept
{
    for (int i = 0; i < numFatalSignals; ++i)
        if (fatalSignals[i] == sig)
            return i;

    return -1;
}

void onFatalSignal (int sig, siginfo_t*, void*)
{
    const int savedErrno = errno;

    if (current.onSignal != nullptr)
        current.onSignal (nameOfSignal (sig));

    // Put back what was there before and raise the signal again: it stays
    // pending until this handler returns (a fault also repeats when the
    // instruction runs again), so the process ends the way it would have.
    const int index = indexOfSignal (sig);

    if (index >= 0)
        ::sigaction (sig, &previousActions[index], nullptr);
    else
        ::signal (sig, SIG_DFL);

    errno = savedErrno;
    ::raise (sig);
}

void onTerminate()
{
    // Without an exception in flight terminate only aborts, which the abort
    // signal's handler reports.
    if (std::current_exception() != nullptr && current.onUncaughtException != nullptr)
        current.onUncaughtException();

    if (previousTerminate != nullptr)
        previousTerminate();

    std::abort();
}
} // namespace

namespace
{
void reportPureVirtualCall() noexcept
{
    if (installed.load() && current.onPureVirtualCall != nullptr)
    {
        current.onPureVirtualCall();
        ::signal (SIGABRT, SIG_DFL);
        std::abort();
    }
}
} // namespace

bool installFatalHandlers (const FatalHandlers& handlers)
{
    if (installed.exchange (true))
        return false;

    current = handlers;

    // backtrace() loads the unwinder on first use, which allocates: do it now,
    // never for the first time inside a handler.
    void* warmUp[4];
    ::backtrace (warmUp, 4);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    stack.ss_flags = 0;
    ::sigaltstack (&stack, nullptr);

    for (int i = 0; i < numFatalSignals; ++i)
    {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset (&action.sa_mask);
        ::sigaction (fatalSignals[i], &action, &previousActions[i]);
    }

    previousTerminate = std::set_terminate (onTerminate);
    return true;
}

namespace
{
/** The alternate signal stack of one thread started after the program began:
    mapped when the thread starts, with a guard page below it, and unmapped
    when the thread ends (also through pthread_exit or cancellation, which
    unwind). Without one, a stack overflow on that thread would end the
    process before any handler could run. */
class ThreadSignalStack
{
public:
    ThreadSignalStack() noexcept
    {
        const auto page = static_cast<std::size_t> (::sysconf (_SC_PAGESIZE));
        mappedBytes = alternateStackBytes + page;
        auto* mapped = ::mmap (nullptr, mappedBytes, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);

        if (mapped == MAP_FAILED)
        {
            takeReservedStack();
            return;
        }

        // A handler that overruns even this stack meets the guard page, not another thread's memory.
        ::mprotect (mapped, page, PROT_NONE);

        stack_t stack {};
        stack.ss_sp = static_cast<char*> (mapped) + page;
        stack.ss_size = alternateStackBytes;

        if (::sigaltstack (&stack, nullptr) != 0)
        {
            ::munmap (mapped, mappedBytes);
            return;
        }

        memory = mapped;
    }

    ~ThreadSignalStack()
    {
        if (memory == nullptr && ! usesReservedStack)
            return;

        stack_t off {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack (&off, nullptr);

        if (memory != nullptr)
            ::munmap (memory, mappedBytes);
        else
            reservedStackTaken.store (false);
    }

    ThreadSignalStack (const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator= (const ThreadSignalStack&) = delete;

private:
    // Shared by no two threads at once: two faults on one stack would
    // overwrite each other's frames.
    void takeReservedStack() noexcept
    {
        if (reservedStackTaken.exchange (true))
            return;

        stack_t stack {};
        stack.ss_sp = reservedStack;
        stack.ss_size = sizeof (reservedStack);

        if (::sigaltstack (&stack, nullptr) == 0)
            usesReservedStack = true;
        else
            reservedStackTaken.store (false);
    }

    void* memory = nullptr;
    std::size_t mappedBytes = 0;
    bool usesReservedStack = false;
};

struct ThreadStart
{
    void* (*routine) (void*);
    void* argument;
};

void* runWithSignalStack (void* startPointer)
{
    const auto start = *static_cast<ThreadStart*> (startPointer);
    std::free (startPointer);

    const ThreadSignalStack signalStack;
    return start.routine (start.argument);
}

using CreateThread = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

CreateThread systemCreateThread() noexcept
{
    static const auto next = reinterpret_cast<CreateThread> (::dlsym (RTLD_NEXT, "pthread_create"));
    return next;
}
} // namespace

int captureStackFrames (void** frames, int maxFrames) noexcept
{
    return maxFrames > 0 ? ::backtrace (frames, maxFrames) : 0;
}

namespace
{
// Static state of the /proc/self/maps reader: the crash path has no heap.
char mapsChunk[8192];
char mapsLine[4096 + 256];
char baseOwner[4096];
std::uintptr_t baseOwnerAddress = 0;

bool parseHex (const char*& p, std::uintptr_t& value) noexcept
{
    value = 0;
    const char* start = p;

    for (;; ++p)
    {
        const char c = *p;
        int digit;

        if (c >= '0' && c <= '9')      digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;

        value = (value << 4) | static_cast<std::uintptr_t> (digit);
    }

    return p != start;
}

void skipField (const char*& p) noexcept
{
    while (*p == ' ')
        ++p;

    while (*p != ' ' && *p != 0)
        ++p;

    while (*p == ' ')
        ++p;
}

// One line: "start-end perms offset dev inode    path".
void handleMapsLine (const char* line, void* const* frames, int count, FrameModuleVisitor visit, void* context) noexcept
{
    const char* p = line;
    std::uintptr_t start = 0, end = 0, offset = 0;

    if (! parseHex (p, start) || *p++ != '-' || ! parseHex (p, end))
        return;

    skipField (p);          // to the permissions, then past them

    if (! parseHex (p, offset))
        return;

    skipField (p);          // past the device
    skipField (p);          // past the inode, to the path

    if (*p != '/')
        return;             // anonymous memory, [stack], [vdso]...

    const char* path = p;
    std::uintptr_t base = start - offset;

    if (offset == 0)
    {
        std::strncpy (baseOwner, path, sizeof (baseOwner) - 1);
        baseOwner[sizeof (baseOwner) - 1] = 0;
        baseOwnerAddress = start;
        base = start;
    }
    else if (std::strncmp (baseOwner, path, sizeof (baseOwner) - 1) == 0)
    {
        base = baseOwnerAddress;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (frames[i]);

        if (address >= start && address < end)
            visit (context, i, path, address - base);
    }
}
} // namespace

void findFrameModules (void* const* frames, int count, FrameModuleVisitor visit, void* context) noexcept
{
    if (count <= 0 || visit == nullptr)
        return;

    const int fd = ::open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return;

    baseOwner[0] = 0;
    baseOwnerAddress = 0;
    std::size_t lineLength = 0;

    for (;;)
    {
        const auto n = ::read (fd, mapsChunk, sizeof (mapsChunk));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        for (ssize_t i = 0; i < n; ++i)
        {
            const char c = mapsChunk[i];

            if (c == '\n')
            {
                mapsLine[lineLength] = 0;
                handleMapsLine (mapsLine, frames, count, visit, context);
                lineLength = 0;
            }
            else if (lineLength < sizeof (mapsLine) - 1)
            {
                mapsLine[lineLength++] = c;
            }
        }
    }

    if (lineLength > 0)
    {
        mapsLine[lineLength] = 0;
        handleMapsLine (mapsLine, frames, count, visit, context);
    }

    ::close (fd);
}

} // namespace tarvik::platform

// Every thread of a program that links the crash handlers starts here, in
// this program's own threads (JUCE's, std::thread, thread pools) and in those
// of the libraries it loads: each gets an alternate signal stack of its own,
// so a stack overflow on any thread is reported as on the message thread.
extern "C" int pthread_create (pthread_t* thread, const pthread_attr_t* attributes,
                               void* (*routine) (void*), void* argument)
{
    const auto create = tarvik::platform::systemCreateThread();

    if (create == nullptr)
        return EAGAIN;

    auto* start = static_cast<tarvik::platform::ThreadStart*> (std::malloc (sizeof (tarvik::platform::ThreadStart)));

    if (start == nullptr)
        return create (thread, attributes, routine, argument);

    start->routine = routine;
    start->argument = argument;
    const auto result = create (thread, attributes, tarvik::platform::runWithSignalStack, start);

    if (result != 0)
        std::free (start);

    return result;
}

// The C++ runtime calls this for a pure virtual call. Defining it here puts
// our report first; without installed handlers it behaves as the runtime's
// own: a message, then terminate.
extern "C" void __cxa_pure_virtual()
{
    tarvik::platform::reportPureVirtualCall();

    static const char message[] = "pure virtual method called\n";
    [[maybe_unused]] const auto written = ::write (2, message, sizeof (message) - 1);
    std::terminate();
}
