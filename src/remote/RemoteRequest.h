#pragma once

#include <cstddef>
#include <map>
#include <string>

// The phone remote's HTTP request reader. It works on raw bytes and uses only
// the standard library, so the fuzz target builds it on its own.

namespace tarvik
{

/** One HTTP request as the phone remote reads it. */
struct RemoteRequest
{
    std::string method;                         // first token of the request line, upper-cased
    std::string path;                           // second token, cut before its first '?'
    std::map<std::string, std::string> headers; // lower-cased names, trimmed values; a later one wins
    std::string body;                           // exactly Content-Length bytes (raw, not decoded)
};

/** Collects the bytes of one request and tells when it is complete or broken.

    The head ends at the first "\r\n\r\n" in the bytes. Content-Length must be
    decimal digits only and fit the size cap with the head; two different
    values are refused. The whole request (head and body) is at most maxBytes.

    Owned by the pool job that reads one connection; one thread at a time. */
class RemoteRequestReader
{
public:
    enum class Status
    {
        needMore,    // the request is not complete yet
        complete,    // head and whole body are there
        noHead,      // no end of head within the cap, or the bytes stopped before it
        badLength,   // Content-Length is not plain digits, or two lines disagree
        tooLarge,    // head plus Content-Length is over the cap
        shortBody    // the bytes stopped before Content-Length bytes of body arrived
    };

    static constexpr std::size_t defaultMaxBytes = 65536;

    explicit RemoteRequestReader (std::size_t maxBytes = defaultMaxBytes);

    /** How many more bytes append may take; 0 once the cap is reached or the
        request is decided. */
    std::size_t spaceLeft() const noexcept;

    /** Adds received bytes (at most spaceLeft() are kept) and returns the
        status; once it is not needMore, further bytes are ignored. */
    Status append (const char* data, std::size_t size);

    /** Call when no more bytes will come (peer closed, deadline, cap): turns
        needMore into noHead or shortBody and returns the final status. */
    Status finish();

    Status getStatus() const noexcept { return status; }

    /** The parsed request; filled once the status is complete. */
    const RemoteRequest& getRequest() const noexcept { return request; }

private:
    void examineHead();
    void completeIfBodyArrived();

    std::size_t maxBytes;
    std::string bytes;
    std::size_t headLength = 0;       // bytes up to and including the blank line; 0 until found
    std::size_t contentLength = 0;
    std::size_t searchFrom = 0;
    Status status = Status::needMore;
    RemoteRequest request;
};

/** Parses a Content-Length value: digits only after trimming spaces and tabs,
    at most maxValue. Returns false for anything else (sign, empty, overflow). */
bool parseContentLength (const std::string& text, std::size_t maxValue, std::size_t& value);

/** True when the bytes are well-formed UTF-8 without NUL (no overlong forms,
    no surrogates, nothing above U+10FFFF). */
bool isCleanUtf8 (const char* data, std::size_t size);

/** The deepest nesting of objects and arrays in a JSON text, counting the
    brackets outside strings the way the framework's parser reads them (single
    or double quotes, a backslash escapes the next character). Stops counting
    and returns limit + 1 as soon as the depth passes limit. */
int jsonNestingDepth (const std::string& text, int limit);

/** False when a number outside the strings of a JSON text has more digits
    than the framework's parser can add up without overflowing: more than 18
    before a decimal point, or more than 9 in an exponent. */
bool jsonNumbersFit (const std::string& text);

} // namespace tarvik
