/*
 * Exercises a named event backed by a file in a temporary folder: one side creates it, another
 * opens it by the same name, and a signal stays pending until a wait takes it or a reset drops it.
 * The creating object owns the file and removes it when destroyed.
 */
#include "platform/NamedEvent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik
{
namespace
{
class NamedEventTest : public testing::Test
{
protected:
    std::unique_ptr<platform::NamedEvent> make (const juce::String& name)
    {
        juce::String error;
        auto event = platform::NamedEvent::create (folder.get(), name, error);
        EXPECT_NE (event, nullptr) << error;
        return event;
    }

    // Outlives the events, which are locals of the test bodies.
    test::ScopedTempFolder folder;
};

TEST_F (NamedEventTest, aSignalGivenBeforeTheWaitIsKeptAndTakenOnce)
{
    auto host = make ("tv0123456789");
    juce::String error;
    auto child = platform::NamedEvent::open (folder.get(), "tv0123456789", error);
    ASSERT_NE (child, nullptr) << error;

    host->signal();
    host->signal(); // two signals before a wait count as one
    EXPECT_TRUE (child->wait (0));
    // The first wait took the one pending signal, so this one runs out its 20 ms.
    EXPECT_FALSE (child->wait (20));
}

TEST_F (NamedEventTest, aWaiterWakesWhenSignalledFromAnotherThread)
{
    auto event = make ("tvabcdef0123");
    std::atomic<bool> woke { false };
    std::thread waiter ([&] { woke = event->wait (10000); });

    // Gives the waiter time to block; should it start later, the pending signal still wakes it.
    juce::Thread::sleep (20);
    event->signal();
    waiter.join();
    EXPECT_TRUE (woke);
}

TEST_F (NamedEventTest, resetClearsASignalNobodyTook)
{
    auto event = make ("tvreset");
    event->signal();
    event->reset();
    EXPECT_FALSE (event->wait (0));
}

TEST_F (NamedEventTest, namesThatAreNoPlainNameAndMissingEventsAreRefused)
{
    juce::String error;

    for (const auto* name : { "", "../escape", "a/b", "tv x" })
    {
        EXPECT_EQ (platform::NamedEvent::create (folder.get(), name, error), nullptr) << name;
        EXPECT_TRUE (error.isNotEmpty());
    }

    EXPECT_EQ (platform::NamedEvent::open (folder.get(), "tvmissing", error), nullptr);

    // Held in a variable so that its file still exists when the second create runs.
    auto first = make ("tvtwice");
    EXPECT_EQ (platform::NamedEvent::create (folder.get(), "tvtwice", error), nullptr) << "made over an existing event";
}

TEST_F (NamedEventTest, theMakerDeletesItsFile)
{
    {
        auto event = make ("tvgone");
        EXPECT_TRUE (folder.file ("tvgone.event").existsAsFile());
    }

    EXPECT_FALSE (folder.file ("tvgone.event").exists());
}

} // namespace
} // namespace tarvik
