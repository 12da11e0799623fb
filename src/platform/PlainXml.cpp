// Reading XML files that may come from anyone (presets, sessions): the checks run on the raw
// text before JUCE's parser, which would recurse without bound on deep
// nesting, expand entities defined in a document type and keep every
// element of a huge file in memory.
#include "platform/PlainXml.h"

#include <filesystem>
#include <vector>

namespace tarvik::platform
{

namespace
{
/** A strict, non-recursive walk over the document. It accepts less than
    JUCE's parser does, never more, so anything it lets through has the
    nesting and element count it measured. */
class PlainXmlCheck
{
public:
    PlainXmlCheck (const char* text, std::size_t length, const XmlLimits& limits)
        : p (text), end (text + length), limits (limits)
    {
    }

    bool run()
    {
        if (! skipMisc())
            return false;

        if (! element())
            return false;

        return skipMisc() && p == end;
    }

private:
    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* literal) const noexcept
    {
        auto* q = p;

        for (; *literal != 0; ++literal, ++q)
            if (q == end || *q != *literal)
                return false;

        return true;
    }

    /** Moves past the next occurrence of literal; false when there is none. */
    bool skipPast (const char* literal) noexcept
    {
        const auto size = std::char_traits<char>::length (literal);

        for (; p + size <= end; ++p)
        {
            if (std::char_traits<char>::compare (p, literal, size) == 0)
            {
                p += size;
                return true;
            }
        }

        return false;
    }

    void skipSpaces() noexcept
    {
        while (p != end && isSpace (*p))
            ++p;
    }

    /** Moves past a comment or processing instruction that starts at p;
        found tells whether one did. False when it is never closed. */
    bool skipCommentOrInstruction (bool& found) noexcept
    {
        found = true;

        if (startsWith ("<!--"))
        {
            p += 4;
            return skipPast ("-->");
        }

        if (startsWith ("<?"))
        {
            p += 2;
            return skipPast ("?>");
        }

        found = false;
        return true;
    }

    /** Whitespace, comments and processing instructions (the declaration
        among them) outside elements. */
    bool skipMisc() noexcept
    {
        for (auto found = true; found;)
        {
            skipSpaces();

            if (! skipCommentOrInstruction (found))
                return false;
        }

        return true;
    }

    bool name (std::string& out)
    {
        const auto* start = p;

        while (p != end && isNameChar (*p))
            ++p;

        out.assign (start, p);
        return p != start;
    }

    /** "&name;" or "&#digits;" with a short name: an entity can then never
        carry markup of its own. */
    bool reference() noexcept
    {
        ++p; // the ampersand

        for (int n = 0; n <= 10; ++n, ++p)
        {
            if (p == end)
                return false;

            if (*p == ';')
            {
                ++p;
                return n > 0;
            }

            if (! isNameChar (*p) && *p != '#')
                return false;
        }

        return false;
    }

    bool attributeValue()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;

        while (p != end && *p != quote)
        {
            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        ++p;
        return true;
    }

    /** A start tag; open tells whether content and an end tag follow. */
    bool startTag (std::string& tag, bool& open)
    {
        ++p; // the '<'

        if (! name (tag))
            return false;

        if (++elements > limits.maxElements)
            return false;

        for (;;)
        {
            const auto* beforeSpace = p;
            skipSpaces();

            if (p == end)
                return false;

            if (*p == '>')
            {
                ++p;
                open = true;
                return true;
            }

            if (*p == '/')
            {
                if (p + 1 == end || p[1] != '>')
                    return false;

                p += 2;
                open = false;
                return true;
            }

            std::string attribute;

            if (p == beforeSpace || ! name (attribute))
                return false;

            skipSpaces();

            if (p == end || *p != '=')
                return false;

            ++p;
            skipSpaces();

            if (! attributeValue())
                return false;
        }
    }

    bool endTag (const std::string& expected)
    {
        p += 2; // "</"
        std::string tag;

        if (! name (tag) || tag != expected)
            return false;

        skipSpaces();

        if (p == end || *p != '>')
            return false;

        ++p;
        return true;
    }

    /** The root element and everything in it, with an explicit stack of
        the open tags in place of recursion. */
    bool element()
    {
        if (p == end || *p != '<')
            return false;

        std::vector<std::string> open;
        std::string tag;
        bool hasContent = false;

        if (! startTag (tag, hasContent))
            return false;

        if (! hasContent)
            return true;

        open.push_back (tag);

        while (! open.empty())
        {
            if (p == end)
                return false;

            if (*p == '&')
            {
                if (! reference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (auto found = false; ! skipCommentOrInstruction (found))
            {
                return false;
            }
            else if (found)
            {
                continue;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;

                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                if (! endTag (open.back()))
                    return false;

                open.pop_back();
            }
            else if (startsWith ("<!"))
            {
                return false; // a document type or declaration: never in our files
            }
            else
            {
                if ((int) open.size() + 1 > limits.maxDepth || ! startTag (tag, hasContent))
                    return false;

                if (hasContent)
                    open.push_back (tag);
            }
        }

        return true;
    }

    const char* p;
    const char* const end;
    const XmlLimits& limits;
    int elements = 0;
};
} // namespace

bool isPlainXml (const char* text, std::size_t length, const XmlLimits& limits)
{
    if (text == nullptr || limits.maxDepth < 1 || limits.maxElements < 1)
        return false;

    return PlainXmlCheck (text, length, limits).run();
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, const XmlLimits& limits)
{
    // A device, a pipe or a folder named like one of our files must not block or
    // feed the reader forever.
    std::error_code failed;
    const std::filesystem::path path (file.getFullPathName().toStdString());

    if (! std::filesystem::is_regular_file (path, failed) || failed)
        return {};

    const auto size = file.getSize();

    if (size <= 0 || size > limits.maxBytes)
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    juce::MemoryBlock bytes;

    // The file may have grown since it was measured: never read past the limit.
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) (limits.maxBytes + 1)) > (size_t) limits.maxBytes)
        return {};

    // JUCE's decoding takes UTF-8 (with or without its mark) and UTF-16 by its mark.
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    const auto* utf8 = text.toRawUTF8();

    if (! isPlainXml (utf8, std::char_traits<char>::length (utf8), limits))
        return {};

    return juce::parseXML (text);
}

} // namespace tarvik::platform
