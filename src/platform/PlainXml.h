#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace tarvik::platform
{

/** What an XML document read from a file may be: files come from other programs and from
    strangers, and JUCE's XML parser recurses once per nesting level and
    keeps every element in memory, so size, nesting and element count are
    bounded before it sees the text. */
struct XmlLimits
{
    juce::int64 maxBytes = 0;
    int maxDepth = 0;
    int maxElements = 0;
};

/** True when text is one XML document in the plain form that JUCE writes
    and reads the same way, within the limits: an optional declaration,
    comments and processing instructions, one root element; ASCII element
    and attribute names; quoted attribute values; closing tags that match;
    character and short named entity references; CDATA sections. Anything
    else (a document type, an unclosed element, deeper nesting, more
    elements) is refused. Any thread. */
bool isPlainXml (const char* text, std::size_t length, const XmlLimits& limits);

/** The root element of an XML file, or null for a file that is missing, no
    regular file, larger than maxBytes, unreadable, or not plain XML within
    the limits. UTF-8 and UTF-16 (with its byte-order mark) are read. Any
    thread. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, const XmlLimits& limits);

} // namespace tarvik::platform
