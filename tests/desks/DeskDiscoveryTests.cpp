#include "desks/DeskDiscovery.h"
#include "desks/testdesk/TestDesk.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
// Discovery always waits its full time-out; tests keep it short.
constexpr int discoveryMs = 300;

const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

std::vector<DiscoveryTarget> at (const test::TestDesk& desk) { return { { desk.getIp(), desk.getPort() } }; }

// A search waits out its time-out: the program searches on a thread of its
// own, and so do the tests.
std::vector<DeskFound> searchForWings (const std::vector<DiscoveryTarget>& targets)
{
    return test::offMessageThreadValue ([&] { return discoverWingsAt (targets, discoveryMs); });
}

TEST (WingDiscovery, aWingAnsweringOnLoopbackIsFoundWithItsFields)
{
    test::TestDesk desk;
    desk.setWingDiscoveryAnswer ("WING,127.0.0.1,Stage,wing-compact,S123,3.0.5");
    const auto found = searchForWings (at (desk));
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].ip, "127.0.0.1");
    EXPECT_EQ (found[0].name, "Stage");
    EXPECT_EQ (found[0].model, "wing-compact");
    EXPECT_EQ (found[0].id, "S123");
    EXPECT_EQ (found[0].firmware, "3.0.5");
    EXPECT_TRUE (found[0].claimedIp.isEmpty());
    ASSERT_EQ (desk.getLog().size(), 1u);
    EXPECT_EQ (desk.getLog()[0].bytes, juce::MemoryBlock ("WING?", 5));
}

TEST (WingDiscovery, anAnswerWithTheNullAddressIsListedWithTheSendersAddress)
{
    test::TestDesk desk;
    desk.setWingDiscoveryAnswer ("WING,0.0.0.0,Stage,wing,S1,3.0");
    const auto found = searchForWings (at (desk));
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].ip, "127.0.0.1");
    EXPECT_TRUE (found[0].claimedIp.isEmpty());
}

TEST (WingDiscovery, anAnswerNamingAnotherAddressKeepsTheSenderAndShowsBoth)
{
    test::TestDesk desk;
    desk.setWingDiscoveryAnswer ("WING,127.0.0.9,Stage,wing,S1,3.0");
    const auto found = searchForWings (at (desk));
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].ip, "127.0.0.1");
    EXPECT_EQ (found[0].claimedIp, "127.0.0.9");
    EXPECT_EQ (describeFoundWing (found[0]), "WING" + dot + "Stage" + dot + "127.0.0.1 (it reports 127.0.0.9)");
}

TEST (WingDiscovery, oneWingHeardTwiceIsListedOnceAndTwoSerialsTwice)
{
    test::TestDesk first, second, twin;
    first.setWingDiscoveryAnswer ("WING,127.0.0.1,A,wing,S1,3.0");
    first.setAnswerRepeats (2);
    second.setWingDiscoveryAnswer ("WING,127.0.0.1,B,wing,S2,3.0");
    twin.setWingDiscoveryAnswer ("WING,127.0.0.1,A again,wing,S1,3.0");
    const auto found = searchForWings ({ { first.getIp(), first.getPort() },
                                         { second.getIp(), second.getPort() },
                                         { twin.getIp(), twin.getPort() } });
    // The three desks answer in any order; the list keeps one S1 and one S2.
    ASSERT_EQ (found.size(), 2u);
    juce::StringArray ids;
    for (const auto& f : found)
        ids.add (f.id);
    ids.sort (false);
    EXPECT_EQ (ids, juce::StringArray ({ "S1", "S2" }));
}

TEST (WingDiscovery, nothingAnsweringGivesAnEmptyListAfterTheTimeOut)
{
    test::TestDesk desk; // no discovery answer set
    EXPECT_TRUE (searchForWings (at (desk)).empty());
    EXPECT_EQ (desk.getLog().size(), 1u);
}

TEST (WingDiscovery, desksTextsAreCappedAndStrippedOfControlCharacters)
{
    test::TestDesk desk;
    desk.setWingDiscoveryAnswer ("WING,127.0.0.1,St\x1b[2Jage\x07," + juce::String::repeatedString ("x", 300) + ",S1,3.0");
    const auto found = searchForWings (at (desk));
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].name, "St[2Jage");
    EXPECT_EQ (found[0].model.length(), 64);
}

struct WingAnswerCase
{
    const char* text;
    bool listed;
};

void PrintTo (const WingAnswerCase& c, std::ostream* os) { *os << c.text; }

class WingAnswer : public testing::TestWithParam<WingAnswerCase> {};

TEST_P (WingAnswer, isListedOnlyInTheWingsOwnForm)
{
    EXPECT_EQ (parseWingAnswer (GetParam().text).has_value(), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P (Texts, WingAnswer, testing::Values (
    WingAnswerCase { "WING,10.0.0.5,Stage,wing-rack,S9,3.1", true },
    WingAnswerCase { "  WING , 10.0.0.5 ,Stage  ", true },
    WingAnswerCase { "WING,0.0.0.0", true },
    WingAnswerCase { "wing,10.0.0.5,Stage,wing,S9,3.1", false },
    WingAnswerCase { "WING", false },
    WingAnswerCase { "WING,not an address,Stage", false },
    WingAnswerCase { "", false },
    WingAnswerCase { "X32,10.0.0.5", false }));

TEST (WingAnswer, missingFieldsAreEmpty)
{
    const auto desk = parseWingAnswer ("WING,10.0.0.5,,wing");
    ASSERT_TRUE (desk.has_value());
    EXPECT_EQ (desk->name, "");
    EXPECT_EQ (desk->model, "wing");
    EXPECT_EQ (desk->id, "");
    EXPECT_EQ (desk->firmware, "");
}

TEST (FoundWingText, namesTheModelAndLeavesOutAMissingName)
{
    DeskFound desk;
    desk.ip = "10.0.0.5";
    desk.name = "Stage";
    desk.model = "wing-compact";
    EXPECT_EQ (describeFoundWing (desk), "WING Compact" + dot + "Stage" + dot + "10.0.0.5");
    desk.name = {};
    desk.model = "WING-RACK";
    EXPECT_EQ (describeFoundWing (desk), "WING Rack" + dot + "10.0.0.5");
    desk.model = "ngc-full";
    EXPECT_EQ (describeFoundWing (desk), "WING" + dot + "10.0.0.5");
}

OscMessage xinfo (std::vector<juce::String> texts)
{
    OscMessage m;
    m.address = "/xinfo";
    for (const auto& t : texts)
        m.arguments.push_back (OscArg::ofText (t));
    return m;
}

TEST (X32Discovery, anX32AnsweringTwiceIsListedOnceAndAnXR18NotAtAll)
{
    test::TestDesk x32, xr18;
    x32.setReply ("/xinfo", xinfo ({ "0.0.0.0", "FOH", "X32", "4.06" }).arguments);
    x32.setAnswerRepeats (2);
    xr18.setReply ("/xinfo", xinfo ({ "127.0.0.1", "Rack", "XR18", "1.18" }).arguments);
    const auto found = test::offMessageThreadValue ([&] {
        return discoverX32sAt ({ { x32.getIp(), x32.getPort() }, { xr18.getIp(), xr18.getPort() } }, discoveryMs);
    });
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].ip, "127.0.0.1");
    EXPECT_EQ (found[0].name, "FOH");
    EXPECT_EQ (found[0].model, "X32");
    EXPECT_EQ (found[0].id, "X32-FOH");
    EXPECT_EQ (found[0].firmware, "4.06");
    EXPECT_TRUE (x32.getUnknownAddresses().isEmpty());
}

TEST (X32Answer, needsThreeArgumentsAndAnX32OrM32Model)
{
    EXPECT_TRUE (parseXinfoAnswer (xinfo ({ "10.0.0.2", "FOH", "M32C" })).has_value());
    EXPECT_FALSE (parseXinfoAnswer (xinfo ({ "10.0.0.2", "FOH" })).has_value());
    EXPECT_FALSE (parseXinfoAnswer (xinfo ({ "10.0.0.2", "FOH", "XR18" })).has_value());
    auto other = xinfo ({ "10.0.0.2", "FOH", "X32" });
    other.address = "/info";
    EXPECT_FALSE (parseXinfoAnswer (other).has_value());

    auto numbers = xinfo ({ "10.0.0.2", "FOH", "X32 Rack" });
    numbers.arguments.push_back (OscArg::ofInt (4));
    const auto desk = parseXinfoAnswer (numbers);
    ASSERT_TRUE (desk.has_value());
    EXPECT_EQ (desk->firmware, "");
    EXPECT_EQ (desk->id, "X32 Rack-FOH");
}

// The target list is only built here, never sent to.
TEST (DiscoveryTargets, startWithTheGeneralBroadcastAndAddATypedAddressOnce)
{
    const auto plain = discoveryAddresses ({});
    ASSERT_FALSE (plain.isEmpty());
    EXPECT_EQ (plain[0], "255.255.255.255");
    EXPECT_FALSE (plain.contains ("127.255.255.255"));

    EXPECT_EQ (discoveryAddresses (" 255.255.255.255 "), plain);
    for (const auto& broadcast : plain)
        EXPECT_EQ (discoveryAddresses (broadcast), plain);

    const auto typed = discoveryAddresses ("  127.0.0.1 ");
    EXPECT_EQ (typed.size(), plain.size() + 1);
    EXPECT_EQ (typed[typed.size() - 1], "127.0.0.1");

    const auto targets = discoveryTargets ("127.0.0.1", wingDiscoveryPort);
    ASSERT_EQ ((int) targets.size(), typed.size());
    EXPECT_EQ (targets.back().port, 2222);
}

} // namespace
} // namespace tarvik::remote
