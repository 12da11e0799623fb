#include "app/TarvikApplication.h"
#include "platform/WindowSystem.h"

// START_JUCE_APPLICATION, with one step before JUCE opens its display.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new tarvik::TarvikApplication(); }

int main (int argc, char* argv[])
{
    tarvik::platform::prepareWindowSystem();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}

// Under the address sanitizer, fatal signals reach the program's own crash
// handling and then end it by the signal, as in a normal build, rather than
// the sanitizer's report and exit code 1: a sandbox host tells a crashed
// child from a hung one by how fast it is gone.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
