// A small program that starts the usage session (which installs the crash
// reporter) and then fails in the way its first argument names, so that the
// crash tests can look at the record it leaves and at how it died.

#include "telemetry/Session.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

// A pure virtual call: the base's constructor calls through a pointer the
// compiler cannot see through, while the object is still only a Base. The
// classes have external linkage so that the call cannot be devirtualised.
namespace crashchild
{
struct Base;
Base* volatile underConstruction = nullptr;
void callPure();

struct Base
{
    Base() { underConstruction = this; callPure(); }
    virtual ~Base() = default;
    virtual void pure() = 0;
};

struct Derived : Base
{
    void pure() override { underConstruction = nullptr; }
};

__attribute__ ((noinline)) void callPure()
{
    underConstruction->pure();
}
} // namespace crashchild

namespace
{
__attribute__ ((noinline)) void writeThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

__attribute__ ((noinline)) int divide (volatile int a, volatile int b)
{
    return a / b;
}

// Recurses until the stack runs out; the flag only hides that from the compiler.
volatile bool keepGoing = true;

__attribute__ ((noinline)) int recurseForever (int depth)
{
    volatile char pad[1024];
    pad[0] = static_cast<char> (depth);
    return (keepGoing ? recurseForever (depth + 1) : 0) + pad[0];
}

// A framework thread that overflows its stack.
class OverflowingThread : public juce::Thread
{
public:
    OverflowingThread() : juce::Thread ("Overflowing") {}
    void run() override { recurseForever (0); }
};

// Two threads that fault at the same moment: each waits until both are ready.
std::atomic<int> readyThreads { 0 };

void faultTogether()
{
    ++readyThreads;

    while (readyThreads.load() < 2) {}

    writeThroughNull();
}

__attribute__ ((noinline)) void throwUncaught()
{
    throw std::runtime_error ("nobody catches this");
}

int fail (const char* how, const char* extra)
{
    if (std::strcmp (how, "null-write") == 0)
        writeThroughNull();
    else if (std::strcmp (how, "abort") == 0)
        std::abort();
    else if (std::strcmp (how, "pure-virtual") == 0)
        crashchild::Derived derived;
    else if (std::strcmp (how, "throw") == 0)
        throwUncaught();
    else if (std::strcmp (how, "divide-by-zero") == 0)
        return divide (1, 0);
    else if (std::strcmp (how, "stack-overflow") == 0)
        return recurseForever (0);
    else if (std::strcmp (how, "thread-null-write") == 0)
        std::thread (writeThroughNull).join();
    else if (std::strcmp (how, "thread-stack-overflow") == 0)
        std::thread (recurseForever, 0).join();
    else if (std::strcmp (how, "juce-thread-stack-overflow") == 0)
    {
        OverflowingThread thread;
        thread.startThread();
        thread.waitForThreadToExit (-1);
    }
    else if (std::strcmp (how, "two-threads-fault") == 0)
    {
        std::thread first (faultTogether), second (faultTogether);
        first.join();
        second.join();
    }
    else if (std::strcmp (how, "plugin") == 0)
    {
        // Crash inside a library that sits in a plug-in bundle.
        auto* library = ::dlopen (extra, RTLD_NOW);

        if (library == nullptr)
            return 3;

        if (auto* crash = reinterpret_cast<void (*)()> (::dlsym (library, "orvelTestCrashHere")))
            crash();
    }
    else if (std::strcmp (how, "count-then-kill") == 0)
    {
        // A run that is killed after its session record was written.
        orvel::telemetry::Session::countFeature ("scene_go");
        orvel::telemetry::Session::getInstance().timerCallback();
        ::raise (SIGKILL);
    }

    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    // No core files from the crashes on purpose.
    struct rlimit noCore {};
    ::setrlimit (RLIMIT_CORE, &noCore);

    juce::ScopedJuceInitialiser_GUI juce;
    orvel::telemetry::Session::getInstance().start ("orvel-rack", "0.28.0");
    return fail (argv[1], argc > 2 ? argv[2] : "");
}

// Under the address sanitizer the crashes must reach the crash reporter and
// then the default action, as in the product, rather than the sanitizer's
// own report and exit.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
