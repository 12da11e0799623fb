#include "support/TestSupport.h"

#include "platform/MessageThreadWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cstdlib>

namespace tarvik::test
{
namespace
{
    juce::File folderFromEnvironment (const char* name, const char* fallback)
    {
        auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        return juce::File (value.isNotEmpty() ? value : juce::String (fallback));
    }
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

namespace
{
    void failLongWait (const char* road)
    {
        ADD_FAILURE() << "The message thread waited on " << road
                      << "; run it with test::offMessageThread, or hold a test::ScopedLongWaitsAllowed"
                         " where the wait on the message thread is what the test is about.";
    }

    void allowLongWait (const char*) {}
}

platform::LongWaitReporter failLongWaitsOnMessageThread()
{
    return platform::setLongWaitReporter (failLongWait);
}

ScopedLongWaitsAllowed::ScopedLongWaitsAllowed() : previous (platform::setLongWaitReporter (allowLongWait)) {}

ScopedLongWaitsAllowed::~ScopedLongWaitsAllowed()
{
    platform::setLongWaitReporter (previous);
}

void offMessageThread (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] {
        work();
        done = true;
    });

    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    worker.join();
}

void pumpFor (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    pumpUntil ([deadline] { return juce::Time::getMillisecondCounter() >= deadline; }, milliseconds + 1000);
}

bool grabFocusUntilHeld (juce::Component& component, bool orChild, int timeoutMs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr juce::uint32 regrabMs = 20;
    juce::uint32 lastGrab = 0;

    return pumpUntil ([&]
    {
        if (component.hasKeyboardFocus (orChild))
            return true;

        if (const auto now = juce::Time::getMillisecondCounter(); now - lastGrab >= regrabMs)
        {
            lastGrab = now;
            component.grabKeyboardFocus();
        }

        return component.hasKeyboardFocus (orChild);
    }, timeoutMs);
}

juce::Image renderComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

juce::File testPluginFolder()
{
    return folderFromEnvironment ("ORVEL_TEST_PLUGIN_DIR", ORVEL_DEFAULT_TEST_PLUGIN_DIR);
}

juce::File testPluginBundle (const juce::String& name)
{
    return testPluginFolder().getChildFile (name + ".vst3");
}

juce::File buildFolder()
{
    return folderFromEnvironment ("ORVEL_BUILD_DIR", ORVEL_DEFAULT_BUILD_DIR);
}

juce::File sourceFolder()
{
    return folderFromEnvironment ("ORVEL_SOURCE_DIR", ORVEL_DEFAULT_SOURCE_DIR);
}

ScopedTempFolder::ScopedTempFolder()
    : folder (juce::File::createTempFile ("orvel-test").withFileExtension (""))
{
    folder.createDirectory();
}

ScopedTempFolder::~ScopedTempFolder()
{
    folder.deleteRecursively();
}

ScopedEnvironment::ScopedEnvironment (const char* nameToUse, const juce::String& value)
    : name (nameToUse)
{
    if (const auto* old = std::getenv (nameToUse))
    {
        hadValue = true;
        oldValue = old;
    }

    setenv (nameToUse, value.toRawUTF8(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadValue)
        setenv (name.toRawUTF8(), oldValue.toRawUTF8(), 1);
    else
        unsetenv (name.toRawUTF8());
}

} // namespace tarvik::test
