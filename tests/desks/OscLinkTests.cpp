#include "desks/OscLink.h"
#include "desks/testdesk/TestDesk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
// Answers are waited for as long as the product does; tests that expect no
// answer use the short time-out, since they wait it out twice.
constexpr int answerTimeoutMs = 250;
constexpr int shortTimeoutMs = 100;

class OscLinkTest : public testing::Test
{
    // The desk's own calls are what these tests drive and time: they wait on
    // the desk's answers by design, and the program makes them on its desk
    // jobs (the window's and the panels' tests hold the guard for that).
    const test::ScopedLongWaitsAllowed theDesksCallsWaitByDesign;

protected:
    void SetUp() override
    {
        ASSERT_TRUE (desk.isRunning());
        desk.setValue ("/io/altsw", OscArg::ofInt (1));
        desk.setValue ("/ch/1/$name", OscArg::ofText ("Kick"));
    }

    test::TestDesk desk;
    OscLink link { " " + desk.getIp() + " ", desk.getPort() };
};

TEST_F (OscLinkTest, aQueryGetsTheDesksValueForThatAddress)
{
    ASSERT_TRUE (link.isOpen());
    EXPECT_EQ (link.getIp(), "127.0.0.1");
    OscMessage reply;
    ASSERT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_EQ (reply.address, "/io/altsw");
    EXPECT_EQ (reply.getInt (-1), 1);
    ASSERT_TRUE (link.query ("/ch/1/$name", reply, answerTimeoutMs));
    EXPECT_EQ (reply.getString(), "Kick");
    EXPECT_EQ (desk.countQueries ("/io/altsw"), 1);
}

TEST_F (OscLinkTest, aSentValueChangesWhatTheDeskAnswersLater)
{
    ASSERT_TRUE (link.send ("/io/altsw", OscArg::ofInt (0)));
    OscMessage reply;
    ASSERT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_EQ (reply.getInt (-1), 0);
    EXPECT_EQ (desk.countSets ("/io/altsw"), 1);
}

TEST (OscLinkClosed, aLinkWithoutAnIpNeitherSendsNorAsks)
{
    test::TestDesk desk;
    OscLink link ("  ", desk.getPort());
    EXPECT_FALSE (link.isOpen());
    OscMessage reply;
    EXPECT_FALSE (link.send ("/io/altsw", OscArg::ofInt (1)));
    EXPECT_FALSE (test::offMessageThreadValue ([&] { return link.query ("/io/altsw", reply, shortTimeoutMs); }));
    test::pumpFor (20);
    EXPECT_TRUE (desk.getLog().empty());
}

TEST_F (OscLinkTest, anAddressThatNeverAnswersCostsTwoTriesThenFails)
{
    desk.neverAnswer ("/io/altsw");
    OscMessage reply;
    EXPECT_FALSE (link.query ("/io/altsw", reply, shortTimeoutMs));
    EXPECT_EQ (desk.countQueries ("/io/altsw"), 2);
}

TEST_F (OscLinkTest, anUnknownAddressGetsNoAnswerAndIsLogged)
{
    OscMessage reply;
    EXPECT_FALSE (link.query ("/no/such", reply, shortTimeoutMs));
    EXPECT_EQ (desk.getUnknownAddresses(), juce::StringArray ({ "/no/such", "/no/such" }));
}

TEST_F (OscLinkTest, aReplyLateForTheFirstTryIsTakenDuringTheSecond)
{
    // The first try's answer leaves when the second try arrives; the second
    // try is never answered, so the late answer is the only one there is.
    desk.holdEachAnswerUntilTheNextQuery();
    OscMessage reply;
    EXPECT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_EQ (reply.getInt (-1), 1);
    EXPECT_EQ (desk.countQueries ("/io/altsw"), 2);
}

TEST_F (OscLinkTest, aReplyLaterThanBothTriesFails)
{
    desk.setReplyDelayMs (shortTimeoutMs * 3);
    OscMessage reply;
    EXPECT_FALSE (link.query ("/io/altsw", reply, shortTimeoutMs));
}

TEST_F (OscLinkTest, aReplyToAnotherAddressIsSkippedAndTheRightOneTaken)
{
    desk.answerOtherAddressFirst ("/ch/1/$name");
    OscMessage reply;
    ASSERT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_EQ (reply.address, "/io/altsw");
    EXPECT_EQ (desk.countQueries ("/io/altsw"), 1);
}

TEST_F (OscLinkTest, aReplyFromAnotherSenderIsDropped)
{
    desk.answerFromOtherSocket (true);
    OscMessage reply;
    EXPECT_FALSE (link.query ("/io/altsw", reply, shortTimeoutMs));
    EXPECT_EQ (desk.countQueries ("/io/altsw"), 2);
}

TEST_F (OscLinkTest, aDeskThatGoesSilentAfterKQueriesFailsTheNextOne)
{
    desk.goSilentAfterQueries (2);
    OscMessage reply;
    EXPECT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_TRUE (link.query ("/ch/1/$name", reply, answerTimeoutMs));
    EXPECT_FALSE (link.query ("/io/altsw", reply, shortTimeoutMs));
}

TEST_F (OscLinkTest, anIntAnsweredAsTextOrFloatStillReadsAsTheNumber)
{
    desk.answerIntsAsText (true);
    OscMessage reply;
    ASSERT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_EQ (reply.arguments.at (0).type, 's');
    EXPECT_EQ (reply.getInt (-1), 1);

    desk.answerIntsAsText (false);
    desk.answerIntsAsFloat (true);
    ASSERT_TRUE (link.query ("/io/altsw", reply, answerTimeoutMs));
    EXPECT_EQ (reply.arguments.at (0).type, 'f');
    EXPECT_EQ (reply.getInt (-1), 1);
}

TEST_F (OscLinkTest, theDeskLogsEveryDatagramWithItsTimeAndNeverEchoesASet)
{
    ASSERT_TRUE (link.send ("/io/altsw", OscArg::ofInt (0)));
    OscMessage reply;
    ASSERT_TRUE (link.query ("/ch/1/$name", reply, answerTimeoutMs));
    const auto log = desk.getLog();
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].message.address, "/io/altsw");
    EXPECT_LE (log[0].timeMs, log[1].timeMs);
    EXPECT_EQ (log[1].senderIp, "127.0.0.1");
    // The only reply the link saw was the name: a set is never answered.
    EXPECT_EQ (reply.address, "/ch/1/$name");
}

} // namespace
} // namespace tarvik::remote
