/*
 * Pins down the wire format of desk messages by checking the encoder against literal bytes, the
 * decoder against the encoder, and the decoder alone against hand-made, cut and altered packets.
 * Small helpers turn messages and memory blocks into byte strings that can be compared whole, NULs
 * included. Tables of cases feed the parameterised tests, each row carrying a label that is
 * printed on failure. The last tests skip the wire and check how a message's arguments are read as
 * one number or one text.
 */
#include "desks/OscMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::remote
{
namespace
{
// The size is passed along because packets are full of NULs: built from the pointer alone, the
// string would end at the first one.
std::string bytesOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

bool decodeBytes (const std::string& bytes, OscMessage& out)
{
    return decodeOscPacket (bytes.data(), bytes.size(), out);
}

OscMessage message (const juce::String& address, std::vector<OscArg> args = {})
{
    OscMessage m;
    m.address = address;
    m.arguments = std::move (args);
    return m;
}

TEST (OscEncoding, aQueryOfATwoCharacterAddressTakesEightBytes)
{
    // A string takes its characters plus at least one NUL, filled up to a multiple of four. "/a"
    // fits in 4 bytes, but "/abc" needs 8, since its four characters leave no room for the NUL.
    // The lone comma takes 4 more, giving 8 and 12. The length given to each expected literal
    // keeps the NULs inside it.
    EXPECT_EQ (bytesOf (encodeOscPacket (message ("/a"))), std::string ("/a\0\0,\0\0\0", 8));
    EXPECT_EQ (bytesOf (encodeOscPacket (message ("/abc"))), std::string ("/abc\0\0\0\0,\0\0\0", 12));
}

// Twelve bytes: the address and the tags take four each, the value four.
TEST (OscEncoding, settingAnIntegerWritesItBigEndianAfterTheTags)
{
    EXPECT_EQ (bytesOf (encodeOscPacket (message ("/x", { OscArg::ofInt (1) }))),
               std::string ("/x\0\0,i\0\0\0\0\0\x01", 12));
    // Negative numbers go out in two's complement, so -2 is ff ff ff fe with the high byte first.
    EXPECT_EQ (bytesOf (encodeOscPacket (message ("/x", { OscArg::ofInt (-2) }))),
               std::string ("/x\0\0,i\0\0\xff\xff\xff\xfe", 12));
}

TEST (OscEncoding, aFloatAndATextArePaddedToFourBytes)
{
    // The twenty bytes are 4 for the address, 4 for the tags, 4 for the float (1.0 is 3f 80 00 00)
    // and 8 for "abcd", whose NUL pushes it into a second group of four.
    EXPECT_EQ (bytesOf (encodeOscPacket (message ("/f", { OscArg::ofFloat (1.0f), OscArg::ofText ("abcd") }))),
               std::string ("/f\0\0,fs\0\x3f\x80\0\0abcd\0\0\0\0", 20));
}

// Every message the program makes comes back unchanged from the decoder.
class OscRoundTrip : public testing::TestWithParam<OscMessage> {};

TEST_P (OscRoundTrip, decodesToTheMessageThatWasEncoded)
{
    const auto& m = GetParam();
    const auto packet = encodeOscPacket (m);
    EXPECT_EQ (packet.getSize() % 4, 0u);
    OscMessage back;
    ASSERT_TRUE (decodeOscPacket (packet.getData(), packet.getSize(), back));
    EXPECT_EQ (back.address, m.address);
    // Stops the test on a count mismatch, because the loop below indexes both lists by the
    // original's size.
    ASSERT_EQ (back.arguments.size(), m.arguments.size());
    for (size_t i = 0; i < m.arguments.size(); ++i)
        EXPECT_TRUE (back.arguments[i] == m.arguments[i]) << "argument " << i;
}

// The texts "", "abc" and "abcd" lie on both sides of the padding step: the first two fill 4 bytes
// with their NUL, the third needs 8. The accented name checks that multi-byte UTF-8 is measured in
// bytes, not characters.
INSTANTIATE_TEST_SUITE_P (Messages, OscRoundTrip, testing::Values (
    message ("/"),
    message ("/io/altsw"),
    message ("/io/altsw", { OscArg::ofInt (1) }),
    message ("/ch/01/config/name", { OscArg::ofText ("Kick") }),
    message ("/ch/1/$name", { OscArg::ofText (juce::String (juce::CharPointer_UTF8 ("Ch\xc3\xa4nt \xe2\x86\x92"))) }),
    message ("/t", { OscArg::ofText ("") }),
    message ("/t", { OscArg::ofText ("abc") }),
    message ("/t", { OscArg::ofText ("abcd") }),
    message ("/n", { OscArg::ofInt (std::numeric_limits<int>::min()), OscArg::ofInt (std::numeric_limits<int>::max()) }),
    message ("/f", { OscArg::ofFloat (-0.5f), OscArg::ofFloat (3.25e-30f) }),
    message ("/xinfo", { OscArg::ofText ("10.0.0.2"), OscArg::ofText ("FOH"), OscArg::ofText ("X32"), OscArg::ofText ("4.06") })));

struct BrokenCase
{
    const char* what;
    std::string bytes;
    // How many arguments remain in the output after the refusal: those decoded ahead of the broken
    // one.
    int argumentsReadBefore;
};

// GoogleTest finds this by argument lookup and prints the label in place of the struct's raw
// bytes.
void PrintTo (const BrokenCase& c, std::ostream* os) { *os << c.what; }

class OscBrokenDatagram : public testing::TestWithParam<BrokenCase> {};

TEST_P (OscBrokenDatagram, isRefusedAndKeepsWhatWasReadBefore)
{
    const auto& c = GetParam();
    OscMessage out;
    // The output starts with leftovers from an earlier message. An expected count of 0 therefore
    // also proves that the decoder drops old arguments even when it refuses the packet.
    out.address = "/stale";
    out.arguments.push_back (OscArg::ofInt (9));
    EXPECT_FALSE (decodeBytes (c.bytes, out));
    EXPECT_EQ ((int) out.arguments.size(), c.argumentsReadBefore);
}

// Most rows break one length rule. "/abcd" with one NUL is 6 bytes where padding calls for 8, and
// the int with two bytes left ends at 10 where its value would run to 12. The blob, 64-bit, "I"
// and double rows hold tags the decoder does not take. Two rows expect 1, as a good int (5 or 7)
// is read before the failure.
INSTANTIATE_TEST_SUITE_P (Datagrams, OscBrokenDatagram, testing::Values (
    BrokenCase { "empty", std::string(), 0 },
    BrokenCase { "three bytes", std::string ("/ab", 3), 0 },
    BrokenCase { "a bundle", std::string ("#bundle\0\0\0\0\0\0\0\0\x01", 16), 0 },
    BrokenCase { "no leading slash", std::string ("ab\0\0", 4), 0 },
    BrokenCase { "address without its NUL", std::string ("/abcdefg", 8), 0 },
    BrokenCase { "address padding past the end", std::string ("/abcd\0", 6), 0 },
    BrokenCase { "tags without a comma", std::string ("/a\0\0i\0\0\0\0\0\0\x01", 12), 0 },
    BrokenCase { "tags without their NUL", std::string ("/a\0\0,iii", 8), 0 },
    BrokenCase { "an int with two bytes left", std::string ("/a\0\0,i\0\0\0\x01", 10), 0 },
    BrokenCase { "a float with nothing left", std::string ("/a\0\0,f\0\0", 8), 0 },
    BrokenCase { "a text without its NUL", std::string ("/a\0\0,s\0\0abcd", 12), 0 },
    BrokenCase { "a text at the end", std::string ("/a\0\0,is\0\0\0\0\x05", 12), 1 },
    BrokenCase { "a blob", std::string ("/a\0\0,b\0\0\x7f\xff\xff\xff", 12), 0 },
    BrokenCase { "a 64-bit integer", std::string ("/a\0\0,h\0\0\0\0\0\0\0\0\0\x01", 16), 0 },
    BrokenCase { "an I tag after a good int", std::string ("/a\0\0,iI\0\0\0\0\x07", 12), 1 },
    BrokenCase { "a double", std::string ("/a\0\0,d\0\0\0\0\0\0\0\0\0\0", 16), 0 }));

TEST (OscDecoding, anAddressAloneIsAValidQuery)
{
    OscMessage out;
    // The nine characters and three NULs make 12 bytes, and no tag string follows; its absence
    // means no arguments, not a broken packet.
    ASSERT_TRUE (decodeBytes (std::string ("/io/altsw\0\0\0", 12), out));
    EXPECT_EQ (out.address, "/io/altsw");
    EXPECT_TRUE (out.arguments.empty());
}

TEST (OscDecoding, trueFalseAndNilBecomeIntegersAndTakeNoBytes)
{
    OscMessage out;
    // The packet ends right after the tags, so a decoder that looked for value bytes here would
    // refuse it.
    ASSERT_TRUE (decodeBytes (std::string ("/a\0\0,T\0\0", 8), out));
    ASSERT_EQ (out.arguments.size(), 1u);
    EXPECT_TRUE (out.arguments[0] == OscArg::ofInt (1));

    ASSERT_TRUE (decodeBytes (std::string ("/a\0\0,FN\0", 8), out));
    ASSERT_EQ (out.arguments.size(), 2u);
    EXPECT_TRUE (out.arguments[0] == OscArg::ofInt (0));
    EXPECT_TRUE (out.arguments[1] == OscArg::ofInt (0));
}

TEST (OscDecoding, bytesAfterTheLastArgumentAreIgnored)
{
    OscMessage out;
    // The single "i" tag uses up the packet at byte 12; the four bytes of "junk" have no tag and
    // do not make it invalid.
    ASSERT_TRUE (decodeBytes (std::string ("/a\0\0,i\0\0\0\0\0\x02junk", 16), out));
    EXPECT_EQ (out.getInt (-1), 2);
}

// A stray lead byte at the end of a text once let the string's readers step
// over its terminator (found by the fuzzer): broken bytes become U+FFFD.
TEST (OscDecoding, brokenUtf8InATextBecomesReplacementCharacters)
{
    OscMessage out;
    // 0xf0 announces a four-byte character, so a trusting reader would take the NULs as part of
    // it. Each of the two broken bytes is replaced separately, giving two U+FFFD.
    ASSERT_TRUE (decodeBytes (std::string ("/a\0\0,s\0\0\xf0\x9f\0\0", 12), out));
    ASSERT_EQ (out.arguments.size(), 1u);
    EXPECT_EQ (out.arguments[0].text, juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd\xef\xbf\xbd")));
    EXPECT_EQ (out.getInt (-1), -1);

    // Thirteen 0xe9 bytes each announce a three-byte character, and the two padding bytes after
    // the NUL are not zero. The text must still end at its NUL with 13 characters, and getString
    // passes over the float before it.
    ASSERT_TRUE (decodeBytes (std::string ("/c\0\0,fs\0z?\x80\0\xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9\xe9\0`\xc0 ", 28), out));
    EXPECT_EQ (out.arguments.at (1).text.length(), 13);
    EXPECT_EQ (out.getString().trim().length(), 13);
}

// Every cut and every single-byte change of real datagrams either decodes or
// is refused; run under the sanitizers this also shows no read outside.
TEST (OscDecoding, truncatedAndMutatedDatagramsNeverReadOutsideTheirBytes)
{
    const OscMessage seeds[] = { message ("/ch/1/$name", { OscArg::ofText ("Vox"), OscArg::ofInt (3), OscArg::ofFloat (0.5f) }),
                                 message ("/xinfo", { OscArg::ofText ("127.0.0.1"), OscArg::ofText ("FOH"), OscArg::ofText ("X32") }) };
    // A fixed seed makes each run try the same changes, so a failure can be repeated.
    juce::Random random (1234);
    int valid = 0, refused = 0;
    for (const auto& seed : seeds)
    {
        const auto packet = encodeOscPacket (seed);
        const auto full = bytesOf (packet);
        // Runs from the empty packet to the whole one. Some cuts are valid: the first 12 bytes of
        // the first seed are just its padded address, which decodes as a query.
        for (size_t cut = 0; cut <= full.size(); ++cut)
        {
            // A heap copy of exactly the cut length, so an over-read is caught.
            std::vector<char> copy (full.begin(), full.begin() + (long) cut);
            OscMessage out;
            (decodeOscPacket (copy.data(), copy.size(), out) ? valid : refused)++;
        }
        for (int round = 0; round < 2000; ++round)
        {
            std::vector<char> copy (full.begin(), full.end());
            copy[(size_t) random.nextInt ((int) copy.size())] = (char) random.nextInt (256);
            OscMessage out;
            (decodeOscPacket (copy.data(), copy.size(), out) ? valid : refused)++;
        }
    }
    // Both outcomes must occur, or the loops would pass with a decoder that accepts or refuses
    // everything.
    EXPECT_GT (valid, 0);
    EXPECT_GT (refused, 0);
}

struct IntCase
{
    const char* what;
    std::vector<OscArg> args;
    int expected;
};

void PrintTo (const IntCase& c, std::ostream* os) { *os << c.what; }

class OscGetInt : public testing::TestWithParam<IntCase> {};

TEST_P (OscGetInt, readsTheNumberByTheFirstRuleThatApplies)
{
    OscMessage m;
    m.address = "/v";
    m.arguments = GetParam().args;
    // The fallback -9999 is no row's real value, so getting it back shows that no argument gave a
    // number.
    EXPECT_EQ (m.getInt (-9999), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Values, OscGetInt, testing::Values (
    IntCase { "text 12 before int 5", { OscArg::ofText ("12"), OscArg::ofInt (5) }, 12 },
    IntCase { "last of two ints", { OscArg::ofInt (3), OscArg::ofInt (7) }, 7 },
    IntCase { "float 2.5 rounds to even", { OscArg::ofFloat (2.5f) }, 2 },
    IntCase { "float 3.5 rounds to even", { OscArg::ofFloat (3.5f) }, 4 },
    IntCase { "text abc", { OscArg::ofText ("abc") }, -9999 },
    IntCase { "text 12-3", { OscArg::ofText ("12-3") }, 12 },
    IntCase { "text with blanks", { OscArg::ofText (" 42 ") }, 42 },
    IntCase { "blank text then int", { OscArg::ofText ("  "), OscArg::ofInt (6) }, 6 },
    IntCase { "text past the int range", { OscArg::ofText ("99999999999") }, std::numeric_limits<int>::max() },
    IntCase { "float NaN", { OscArg::ofFloat (std::numeric_limits<float>::quiet_NaN()) }, -9999 },
    IntCase { "no arguments", {}, -9999 }));

TEST (OscGetString, takesTheFirstTextOrTheFirstArgumentAsText)
{
    EXPECT_EQ (message ("/v").getString(), "");
    EXPECT_EQ (message ("/v", { OscArg::ofInt (42) }).getString(), "42");
    // A text is preferred even when it is not the first argument; numbers are turned into text
    // only when there is none.
    EXPECT_EQ (message ("/v", { OscArg::ofInt (42), OscArg::ofText ("Kick") }).getString(), "Kick");
    EXPECT_EQ (message ("/v", { OscArg::ofFloat (0.5f) }).getString(), juce::String (0.5f));
}

} // namespace
} // namespace tarvik::remote
