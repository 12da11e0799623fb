// The plain-XML gate in front of JUCE's parser for files from outside (presets, sessions): what JUCE
// writes and ordinary hand-edited files pass; nesting, element counts and
// document types beyond the limits, and anything malformed, do not.
#include "platform/PlainXml.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::platform
{
namespace
{
constexpr XmlLimits limits { 1 << 20, 4, 20 };

struct XmlCase
{
    const char* label;
    const char* text;
    bool plain;
};

class PlainXml : public testing::TestWithParam<XmlCase> {};

TEST_P (PlainXml, isToldFromEverythingElse)
{
    const std::string text (GetParam().text);
    EXPECT_EQ (isPlainXml (text.data(), text.size(), limits), GetParam().plain) << text;
}

INSTANTIATE_TEST_SUITE_P (Documents, PlainXml, testing::Values (
    XmlCase { "declarationAndEmptyRoot", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<A/>\r\n", true },
    XmlCase { "attributesBothQuotes", "<A x=\"1\" y = '2'\r\n   z=\"a > b / c\"></A>", true },
    XmlCase { "textEntitiesAndCdata", "<A>x &amp; y &lt; &#13; &#x20AC; caf\xc3\xa9<![CDATA[<not> & tags]]></A>", true },
    XmlCase { "commentsAndInstructions", "<!-- a --><A><!-- <B> --><?pi x?><B/></A><!-- end -->", true },
    XmlCase { "depthAtTheLimit", "<A><B><C><D/></C></B></A>", true },
    XmlCase { "depthOpenAtTheLimit", "<A><B><C><D></D></C></B></A>", true },
    XmlCase { "tooDeep", "<A><B><C><D><E/></D></C></B></A>", false },
    XmlCase { "tooManyElements", "<A><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/><B/></A>", false },
    XmlCase { "empty", "", false },
    XmlCase { "onlyDeclaration", "<?xml version=\"1.0\"?>", false },
    XmlCase { "unclosed", "<A><B></B>", false },
    XmlCase { "mismatchedEnd", "<A><B></C></A>", false },
    XmlCase { "twoRoots", "<A/><B/>", false },
    XmlCase { "textOutside", "<A/>tail", false },
    XmlCase { "documentType", "<!DOCTYPE A [<!ENTITY e \"<B>\">]><A>&e;</A>", false },
    XmlCase { "declarationInside", "<A><!ELEMENT B ANY></A>", false },
    XmlCase { "bareAmpersand", "<A>fish & chips</A>", false },
    XmlCase { "longEntity", "<A>&averyveryverylongname;</A>", false },
    XmlCase { "entityWithMarkup", "<A>&<B>;</A>", false },
    XmlCase { "unquotedValue", "<A x=1/>", false },
    XmlCase { "quoteLeftOpen", "<A x=\"1/>", false },
    XmlCase { "attributesWithoutSpace", "<A x='1'y='2'/>", false },
    XmlCase { "unicodeName", "<A\xc3\xa9/>", false },
    XmlCase { "unclosedComment", "<A><!-- </A>", false },
    XmlCase { "unclosedCdata", "<A><![CDATA[ </A>", false }),
    [] (const testing::TestParamInfo<XmlCase>& info) { return std::string (info.param.label); });

TEST (PlainXmlFile, whatJuceWritesReadsBackInUtf8AndUtf16AndLimitsHold)
{
    test::ScopedTempFolder folder;
    juce::XmlElement root ("ORVELCHAIN");
    root.setAttribute ("from", juce::String (juce::CharPointer_UTF8 ("Vox <1> & \"2\" caf\xc3\xa9")));
    root.createNewChildElement ("STATE")->addTextElement ("12.ABC+./ & <x>");
    const auto file = folder.file ("a.xml");
    ASSERT_TRUE (root.writeTo (file));

    constexpr XmlLimits roomy { 1 << 20, 8, 100 };
    auto read = parseXmlFile (file, roomy);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&root, false));

    const auto wide = folder.file ("wide.xml");
    ASSERT_TRUE (wide.replaceWithText (root.toString(), true, true));
    read = parseXmlFile (wide, roomy);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("from"), root.getStringAttribute ("from"));

    EXPECT_EQ (parseXmlFile (file, { file.getSize() - 1, 8, 100 }), nullptr);
    EXPECT_EQ (parseXmlFile (file, { 1 << 20, 1, 100 }), nullptr);
    EXPECT_EQ (parseXmlFile (folder.file ("missing.xml"), roomy), nullptr);
}

} // namespace
} // namespace tarvik::platform
