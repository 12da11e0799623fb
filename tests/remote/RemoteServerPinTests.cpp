#include "RemoteServerFixture.h"

#include "remote/RemotePin.h"

#include <set>

namespace tarvik::test
{
namespace
{
class RemoteServerPinLimit : public RemoteServerTest
{
protected:
    std::string stateStatus (const std::string& pinToSend, const std::string& from = "127.0.0.2")
    {
        return statusLine (getWithPin ("/api/state", pinToSend, from));
    }

    void sendWrongPins (int count, const std::string& from = "127.0.0.2")
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ (stateStatus ("9999", from), "HTTP/1.1 401 Unauthorized");
    }
};

TEST_F (RemoteServerPinLimit, fiveWrongPinsLockTheAddressOutUntilAMinuteAfterTheFirst)
{
    sendWrongPins (1);
    advanceClock (20000);
    sendWrongPins (4);

    const auto refused = getWithPin ("/api/state", pin, "127.0.0.2");
    EXPECT_EQ (statusLine (refused), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ (replyBody (refused), tooManyJson);

    advanceClock (40000);   // exactly 60 s after the first wrong PIN: still inside the window
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 429 Too Many Requests");

    advanceClock (1);
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 200 OK");

    // The count started again from 0: four more wrong ones do not lock it.
    sendWrongPins (4);
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 200 OK");
}

TEST_F (RemoteServerPinLimit, aRightPinBeforeTheFifthWrongOneClearsTheCount)
{
    sendWrongPins (4);
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 200 OK");
    sendWrongPins (4);
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 200 OK");
}

TEST_F (RemoteServerPinLimit, pingStillAnswersALockedOutAddressAndIsNotCounted)
{
    sendWrongPins (5);
    EXPECT_EQ (statusLine (send (getRequest ("/api/ping"), "127.0.0.2")), "HTTP/1.1 200 OK");
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 429 Too Many Requests");

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (statusLine (send (getRequest ("/api/ping"), "127.0.0.3")), "HTTP/1.1 200 OK");

    EXPECT_EQ (stateStatus (pin, "127.0.0.3"), "HTTP/1.1 200 OK");
}

TEST_F (RemoteServerPinLimit, oneLockedOutPhoneDoesNotLockOutAnother)
{
    sendWrongPins (5, "127.0.0.2");
    EXPECT_EQ (stateStatus (pin, "127.0.0.2"), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ (stateStatus (pin, "127.0.0.3"), "HTTP/1.1 200 OK");
}

TEST_F (RemoteServerPinLimit, manyAddressesGuessingTogetherAreStoppedButKnownPhonesGoOn)
{
    EXPECT_EQ (stateStatus (pin, "127.0.0.40"), "HTTP/1.1 200 OK");

    // Four addresses at four wrong PINs each stay under their own limit...
    for (int i = 0; i < RemoteServer::globalWrongPinLimit / 4; ++i)
        sendWrongPins (4, "127.0.0." + std::to_string (10 + i));

    // ...but together they used up the overall allowance of the minute.
    EXPECT_EQ (stateStatus ("9999", "127.0.0.30"), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ (stateStatus (pin, "127.0.0.31"), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ (stateStatus (pin, "127.0.0.40"), "HTTP/1.1 200 OK");

    advanceClock (RemoteServer::wrongPinWindowMs + 1);
    EXPECT_EQ (stateStatus (pin, "127.0.0.31"), "HTTP/1.1 200 OK");
}

TEST_F (RemoteServerPinLimit, anEmptyServerPinMatchesNothing)
{
    server->setPin ("");
    EXPECT_EQ (statusLine (send (getRequest ("/api/state", "x-orvel-pin:"))), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ (statusLine (send (getRequest ("/api/state"))), "HTTP/1.1 401 Unauthorized");
}

TEST_F (RemoteServerPinLimit, aNewPinTurnsTheOldOneAway)
{
    server->setPin ("5678");
    EXPECT_EQ (stateStatus (pin), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ (stateStatus ("5678"), "HTTP/1.1 200 OK");
}

//==============================================================================
TEST_F (RemoteServerTest, connectedPhonesAreAddressesThatPolledTheStateInTheLastFourSeconds)
{
    EXPECT_EQ (server->countConnectedPhones(), 0);
    getWithPin ("/api/state", pin, "127.0.0.2");
    getWithPin ("/api/state", pin, "127.0.0.3");
    getWithPin ("/api/state", pin, "127.0.0.3");
    send (getRequest ("/api/ping"), "127.0.0.4");
    getWithPin ("/api/state", "0000", "127.0.0.5");
    EXPECT_EQ (server->countConnectedPhones(), 2);

    advanceClock (3999);
    getWithPin ("/api/state", pin, "127.0.0.3");
    EXPECT_EQ (server->countConnectedPhones(), 2);

    advanceClock (1);
    EXPECT_EQ (server->countConnectedPhones(), 1);

    server->stop();   // the maps outlive a stop
    EXPECT_EQ (server->countConnectedPhones(), 1);
}

TEST (RemotePin, setPinKeepsOnlyDigits)
{
    FakeRemoteHost host;
    RemoteServer server (host);
    server.setPin (" 12-34a\xc3\xa9 ");
    EXPECT_EQ (server.getPin(), "1234");
}

TEST (RemotePin, randomPinsAreFourDigitsAndSpreadOut)
{
    std::set<int> seen;

    for (int i = 0; i < 500; ++i)
    {
        const auto text = RemoteServer::makeRandomPin();
        ASSERT_EQ (text.length(), 4) << text;
        ASSERT_TRUE (text.containsOnly ("0123456789")) << text;
        const auto value = text.getIntValue();
        ASSERT_GE (value, 1000);
        ASSERT_LE (value, 9999);
        seen.insert (value);
    }

    // 500 draws from 9000 values repeat only a little.
    EXPECT_GT (seen.size(), 400u);
}

TEST (RemotePin, matchingNeedsTheWholePinAndNeverMatchesAnEmptyOne)
{
    EXPECT_TRUE (RemotePin::matches ("1234", "1234"));
    EXPECT_FALSE (RemotePin::matches ("1235", "1234"));
    EXPECT_FALSE (RemotePin::matches ("123", "1234"));
    EXPECT_FALSE (RemotePin::matches ("12345", "1234"));
    EXPECT_FALSE (RemotePin::matches ("", "1234"));
    EXPECT_FALSE (RemotePin::matches ("", ""));
    EXPECT_FALSE (RemotePin::matches (std::string ("12\0" "34", 5), "1234"));
}

} // namespace
} // namespace tarvik::test
