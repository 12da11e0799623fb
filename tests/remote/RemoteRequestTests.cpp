#include "remote/RemoteJson.h"
#include "remote/RemoteRequest.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using Status = RemoteRequestReader::Status;

Status feedByteByByte (RemoteRequestReader& reader, const std::string& bytes)
{
    for (auto c : bytes)
        if (reader.append (&c, 1) != Status::needMore)
            break;

    return reader.getStatus();
}

TEST (RemoteRequestReader, aRequestArrivingByteByByteIsParsedLikeOneArrivingWhole)
{
    const std::string request = "post /api/action?x=1 HTTP/1.1\r\nX-Orvel-PIN:  1234 \r\nLine without colon\r\n"
                                "content-LENGTH: 13\r\nX-Dup: 1\r\nX-Dup: 2\r\n\r\n{\"type\":\"go\"}trailing";
    RemoteRequestReader whole, pieces;
    ASSERT_EQ (whole.append (request.data(), request.size()), Status::complete);
    ASSERT_EQ (feedByteByByte (pieces, request), Status::complete);

    for (auto* reader : { &whole, &pieces })
    {
        const auto& parsed = reader->getRequest();
        EXPECT_EQ (parsed.method, "POST");
        EXPECT_EQ (parsed.path, "/api/action");
        EXPECT_EQ (parsed.headers.at ("x-orvel-pin"), "1234");
        EXPECT_EQ (parsed.headers.at ("x-dup"), "2");
        EXPECT_EQ (parsed.body, "{\"type\":\"go\"}");
    }
}

TEST (RemoteRequestReader, contentLengthCountsBytesNotCharacters)
{
    // Six characters, nine bytes: a reader that counted decoded characters
    // would wait for three bytes that never come.
    const std::string body = "{\"n\":\"\xc3\xa9\xe2\x82\xac\"}";
    const auto request = "POST /api/action HTTP/1.1\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body;
    RemoteRequestReader reader;
    ASSERT_EQ (reader.append (request.data(), request.size()), Status::complete);
    EXPECT_EQ (reader.getRequest().body, body);
}

TEST (RemoteRequestReader, theWholeRequestMayFillTheCapButNotPassIt)
{
    const std::string head = "POST / HTTP/1.1\r\nContent-Length: ";
    const auto makeRequest = [&head] (std::size_t total)
    {
        for (std::size_t bodySize = total; bodySize > 0; --bodySize)
        {
            auto text = head + std::to_string (bodySize) + "\r\n\r\n";

            if (text.size() + bodySize == total)
                return text + std::string (bodySize, 'x');
        }

        return std::string();
    };

    const auto exact = makeRequest (RemoteRequestReader::defaultMaxBytes);
    RemoteRequestReader fits;
    EXPECT_EQ (fits.append (exact.data(), exact.size()), Status::complete);

    const auto over = makeRequest (RemoteRequestReader::defaultMaxBytes + 1);
    RemoteRequestReader tooBig;
    EXPECT_EQ (tooBig.append (over.data(), over.size()), Status::tooLarge);
}

TEST (RemoteRequestReader, noMoreThanTheCapIsKeptWhileLookingForTheHead)
{
    RemoteRequestReader reader (100);
    const std::string bytes (150, 'a');
    EXPECT_EQ (reader.append (bytes.data(), bytes.size()), Status::noHead);
    EXPECT_EQ (reader.spaceLeft(), 0u);
}

TEST (RemoteRequestReader, finishTellsAMissingHeadFromAShortBody)
{
    RemoteRequestReader noHead, shortBody, complete;
    const std::string partialHead = "GET / HTTP/1.1\r\n";
    const std::string partialBody = "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab";
    const std::string get = "GET / HTTP/1.1\r\n\r\n";
    noHead.append (partialHead.data(), partialHead.size());
    shortBody.append (partialBody.data(), partialBody.size());
    complete.append (get.data(), get.size());

    EXPECT_EQ (noHead.finish(), Status::noHead);
    EXPECT_EQ (shortBody.finish(), Status::shortBody);
    EXPECT_EQ (complete.finish(), Status::complete);
}

struct LengthCase
{
    const char* text;
    bool valid;
    std::size_t value;
};

class ContentLengthText : public testing::TestWithParam<LengthCase> {};

TEST_P (ContentLengthText, isReadStrictly)
{
    std::size_t value = 12345;
    EXPECT_EQ (parseContentLength (GetParam().text, 65536, value), GetParam().valid);

    if (GetParam().valid)
    {
        EXPECT_EQ (value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ContentLengthText, testing::Values (
    LengthCase { "0", true, 0 },
    LengthCase { " \t42 ", true, 42 },
    LengthCase { "65536", true, 65536 },
    LengthCase { "0065536", true, 65536 },
    LengthCase { "65537", false, 0 },
    LengthCase { "99999999999999999999999999", false, 0 },
    LengthCase { "", false, 0 },
    LengthCase { "  ", false, 0 },
    LengthCase { "-1", false, 0 },
    LengthCase { "+1", false, 0 },
    LengthCase { "1e3", false, 0 },
    LengthCase { "12abc", false, 0 },
    LengthCase { "1 2", false, 0 }));

TEST (RemoteUtf8, onlyCleanUtf8IsAccepted)
{
    const auto clean = [] (const std::string& s) { return isCleanUtf8 (s.data(), s.size()); };
    EXPECT_TRUE (clean ("plain"));
    EXPECT_TRUE (clean ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8"));
    EXPECT_FALSE (clean (std::string ("a\0b", 3)));
    EXPECT_FALSE (clean ("\xc3"));           // cut short
    EXPECT_FALSE (clean ("\xc0\xaf"));       // overlong '/'
    EXPECT_FALSE (clean ("\xed\xa0\x80"));   // surrogate
    EXPECT_FALSE (clean ("\xf4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE (clean ("\x80"));
}

TEST (RemoteJsonDepth, bracketsInsideStringsDoNotCount)
{
    EXPECT_EQ (jsonNestingDepth ("{\"a\":[1,{\"b\":2}]}", 64), 3);
    EXPECT_EQ (jsonNestingDepth ("{\"a\":\"[[[[\"}", 64), 1);
    EXPECT_EQ (jsonNestingDepth ("{\"a\":\"\\\"[[[[\"}", 64), 1);
    EXPECT_EQ (jsonNestingDepth ("['[[[', {\"x\":'\\'{{'}]", 64), 2);
    EXPECT_EQ (jsonNestingDepth (std::string (100000, '['), 64), 65);
}

TEST (RemoteJsonNumbers, numbersTheParserCannotAddUpAreRefused)
{
    EXPECT_TRUE (jsonNumbersFit ("{\"a\":123456789012345678,\"b\":-1.5e-300}"));
    EXPECT_TRUE (jsonNumbersFit ("{\"a\":0.30000000000000000000000004}"));
    EXPECT_TRUE (jsonNumbersFit ("{\"a\":\"12345678901234567890123\"}"));
    EXPECT_FALSE (jsonNumbersFit ("{\"a\":1234567890123456789}"));
    EXPECT_FALSE (jsonNumbersFit ("{\"a\":1e1234567890}"));
    EXPECT_FALSE (jsonNumbersFit ("{\"a\":1.5E-3333333333}"));
    EXPECT_TRUE (parseActionBody ("{\"channel\":33333333333333333333}").isVoid());
}

TEST (RemoteJson, errorJsonIsOneLineWithOkFirst)
{
    EXPECT_EQ (makeErrorJson ("Not found"), "{\"ok\": false, \"message\": \"Not found\"}");
    EXPECT_EQ (makeErrorJson ("a \"b\"\n"), "{\"ok\": false, \"message\": \"a \\\"b\\\"\\n\"}");
}

TEST (RemoteJson, onlyObjectsAreActions)
{
    EXPECT_TRUE (parseActionBody ("{\"type\":\"go\"}").isObject());
    EXPECT_TRUE (parseActionBody (" {} ").isObject());
    EXPECT_TRUE (parseActionBody ("[]").isVoid());
    EXPECT_TRUE (parseActionBody ("null").isVoid());
    EXPECT_TRUE (parseActionBody ("").isVoid());
}

} // namespace
} // namespace tarvik
