#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "platform/MessageThreadWaits.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace tarvik::platform
{
namespace
{
std::vector<std::string> heard;

void listen (const char* road)
{
    heard.emplace_back (road);
}

/** Puts a listening reporter in for the test and the test program's own back. */
struct ListeningReporter
{
    ListeningReporter() : previous (setLongWaitReporter (listen)) { heard.clear(); }
    ~ListeningReporter() { setLongWaitReporter (previous); }

    LongWaitReporter previous;
};

TEST (MessageThreadWaits, aLongWaitOnTheMessageThreadReportsItsRoad)
{
    const ListeningReporter reporter;
    const auto before = countLongWaitsOnMessageThread();

    markLongWait ("a sandbox child's answer");

    ASSERT_EQ (heard, std::vector<std::string> { "a sandbox child's answer" });
    EXPECT_EQ (countLongWaitsOnMessageThread(), before + 1);
}

TEST (MessageThreadWaits, theSameWaitOnAThreadOfItsOwnReportsNothing)
{
    const ListeningReporter reporter;
    const auto before = countLongWaitsOnMessageThread();

    test::offMessageThread ([] { markLongWait ("a sandbox child's answer"); });

    EXPECT_TRUE (heard.empty());
    EXPECT_EQ (countLongWaitsOnMessageThread(), before);
}

// What every test program has on from its first test: a test whose message
// thread waits on a child, a desk or a device scan fails, unless it says it
// means to.
TEST (MessageThreadWaits, aLongWaitOnTheMessageThreadFailsTheTestItRunsIn)
{
    EXPECT_NONFATAL_FAILURE (markLongWait ("a desk's answer"), "The message thread waited on a desk's answer");
}

TEST (MessageThreadWaits, aTestThatAllowsTheWaitPassesAndTheFailingComesBackAfter)
{
    const auto before = countLongWaitsOnMessageThread();

    {
        const test::ScopedLongWaitsAllowed theWaitIsWhatThisTestIsAbout;
        markLongWait ("a sandbox child's answer");
    }

    EXPECT_EQ (countLongWaitsOnMessageThread(), before + 1) << "still counted";
    EXPECT_NONFATAL_FAILURE (markLongWait ("a sandbox child's answer"), "waited on a sandbox child's answer");
}

} // namespace
} // namespace tarvik::platform
