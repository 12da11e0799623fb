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
