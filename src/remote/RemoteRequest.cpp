#include "remote/RemoteRequest.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarvik
{
namespace
{
    constexpr const char* headEnd = "\r\n\r\n";
    constexpr std::size_t headEndLength = 4;

    bool isBlank (char c) noexcept { return c == ' ' || c == '\t'; }

    std::string trimmed (const std::string& text)
    {
        std::size_t start = 0, end = text.size();

        while (start < end && isBlank (text[start]))
            ++start;

        while (end > start && isBlank (text[end - 1]))
            --end;

        return text.substr (start, end - start);
    }

    std::string lowerCased (std::string text)
    {
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');

        return text;
    }

    std::string upperCased (std::string text)
    {
        for (auto& c : text)
            if (c >= 'a' && c <= 'z')
                c = (char) (c - 'a' + 'A');

        return text;
    }

    /** Calls visit (i) for each character outside the JSON strings, the way
        the framework's parser reads them (single or double quotes, a
        backslash escapes the next character); visit returns where to go on,
        or npos to stop. */
    template <typename Visit>
    void forEachOutsideStrings (const std::string& text, Visit&& visit)
    {
        char quote = 0;

        for (std::size_t i = 0; i < text.size();)
        {
            const auto c = text[i];

            if (quote != 0)
            {
                i += c == '\\' ? 2 : 1;

                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
                ++i;
            }
            else
            {
                i = visit (i);
            }
        }
    }
} // namespace

RemoteRequestReader::RemoteRequestReader (std::size_t maxBytesToKeep)
    : maxBytes (maxBytesToKeep)
{
    bytes.reserve (std::min<std::size_t> (maxBytes, 4096));
}

std::size_t RemoteRequestReader::spaceLeft() const noexcept
{
    return status == Status::needMore ? maxBytes - bytes.size() : 0;
}

RemoteRequestReader::Status RemoteRequestReader::append (const char* data, std::size_t size)
{
    if (status != Status::needMore || data == nullptr)
        return status;

    bytes.append (data, std::min (size, spaceLeft()));

    if (headLength == 0)
    {
        // The blank line may straddle two reads, so look again from a little before the new bytes.
        const auto found = bytes.find (headEnd, searchFrom, headEndLength);

        if (found == std::string::npos)
        {
            searchFrom = bytes.size() >= headEndLength ? bytes.size() - (headEndLength - 1) : 0;

            if (bytes.size() >= maxBytes)
                status = Status::noHead;

            return status;
        }

        headLength = found + headEndLength;
        examineHead();

        if (status != Status::needMore)
            return status;
    }

    completeIfBodyArrived();
    return status;
}

RemoteRequestReader::Status RemoteRequestReader::finish()
{
    if (status == Status::needMore)
        status = headLength == 0 ? Status::noHead : Status::shortBody;

    return status;
}

void RemoteRequestReader::examineHead()
{
    // Lines end at "\n", with an optional "\r" before it; the blank line ends the list.
    std::size_t lineStart = 0;
    bool firstLine = true;
    bool haveLength = false;

    while (lineStart < headLength)
    {
        auto lineEnd = bytes.find ('\n', lineStart);

        if (lineEnd == std::string::npos || lineEnd >= headLength)
            lineEnd = headLength;

        auto line = bytes.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        if (firstLine)
        {
            firstLine = false;
            std::string tokens[2];
            std::size_t tokenIndex = 0, pos = 0;

            while (pos < line.size() && tokenIndex < 2)
            {
                while (pos < line.size() && line[pos] == ' ')
                    ++pos;

                const auto start = pos;

                while (pos < line.size() && line[pos] != ' ')
                    ++pos;

                if (pos > start)
                    tokens[tokenIndex++] = line.substr (start, pos - start);
            }

            request.method = upperCased (tokens[0]);
            request.path = tokens[1].substr (0, tokens[1].find ('?'));
            continue;
        }

        const auto colon = line.find (':');

        if (colon == std::string::npos)
            continue;

        auto name = lowerCased (trimmed (line.substr (0, colon)));
        auto value = trimmed (line.substr (colon + 1));

        if (name == "content-length")
        {
            std::size_t length = 0;

            if (! parseContentLength (value, std::numeric_limits<std::size_t>::max(), length))
            {
                // Digits that overflow are as much too large as a big number is.
                const bool allDigits = ! value.empty()
                                        && std::all_of (value.begin(), value.end(), [] (char c) { return c >= '0' && c <= '9'; });
                status = allDigits ? Status::tooLarge : Status::badLength;
                return;
            }

            if (haveLength && length != contentLength)
            {
                status = Status::badLength;
                return;
            }

            haveLength = true;
            contentLength = length;
        }

        request.headers[name] = value;
    }

    if (contentLength > maxBytes || headLength + contentLength > maxBytes)
        status = Status::tooLarge;
}

void RemoteRequestReader::completeIfBodyArrived()
{
    if (bytes.size() - headLength < contentLength)
        return;

    // Bytes past the announced length belong to no request (there is no keep-alive).
    request.body = bytes.substr (headLength, contentLength);
    status = Status::complete;
}

bool parseContentLength (const std::string& text, std::size_t maxValue, std::size_t& value)
{
    const auto digits = trimmed (text);

    if (digits.empty())
        return false;

    std::size_t result = 0;

    for (auto c : digits)
    {
        if (c < '0' || c > '9')
            return false;

        const auto digit = (std::size_t) (c - '0');

        if (result > (maxValue - digit) / 10)
            return false;

        result = result * 10 + digit;
    }

    value = result;
    return true;
}

bool isCleanUtf8 (const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    std::size_t i = 0;

    while (i < size)
    {
        const auto c = p[i];

        if (c == 0)
            return false;

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        unsigned int codePoint = 0, minimum = 0;

        if ((c & 0xe0) == 0xc0)      { extra = 1; codePoint = c & 0x1fu; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; codePoint = c & 0x0fu; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; codePoint = c & 0x07u; minimum = 0x10000; }
        else return false;

        if (size - i <= extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = p[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

int jsonNestingDepth (const std::string& text, int limit)
{
    int depth = 0, deepest = 0;

    forEachOutsideStrings (text, [&] (std::size_t i)
    {
        const auto c = text[i];

        if (c == '{' || c == '[')
            deepest = std::max (deepest, ++depth);
        else if (c == '}' || c == ']')
            depth = std::max (0, depth - 1);

        return deepest > limit ? std::string::npos : i + 1;
    });

    return std::min (deepest, limit + 1);
}

bool jsonNumbersFit (const std::string& text)
{
    constexpr std::size_t maxIntegerDigits = 18, maxExponentDigits = 9;
    bool fits = true;

    forEachOutsideStrings (text, [&] (std::size_t i)
    {
        if (text[i] < '0' || text[i] > '9')
            return i + 1;

        auto end = i;

        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;

        // What comes before the run tells its kind; fraction digits are read
        // as a double with a limit of significant figures, so any count is safe.
        auto before = i > 0 ? text[i - 1] : ' ';

        if ((before == '+' || before == '-') && i > 1 && (text[i - 2] == 'e' || text[i - 2] == 'E'))
            before = 'e';

        const auto digits = end - i;

        if (before == 'e' || before == 'E')
            fits = digits <= maxExponentDigits;
        else if (before != '.')
            fits = digits <= maxIntegerDigits;

        return fits ? end : std::string::npos;
    });

    return fits;
}

} // namespace tarvik
