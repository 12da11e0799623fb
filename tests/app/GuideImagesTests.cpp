// The README and the user guide show the program in pictures that
// scripts/guide-shots.sh makes: every picture a page names is in the tree,
// and every guide page but the guide's index has one.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** The local images a Markdown page names, as written: the targets of
    "![text](target)" (up to a space or ")") and of "<img src=...>". */
juce::StringArray imagesNamedIn (const juce::String& page)
{
    juce::StringArray found;

    for (auto rest = page; rest.contains ("](");)
    {
        const auto before = rest.upToFirstOccurrenceOf ("](", false, false);
        rest = rest.fromFirstOccurrenceOf ("](", false, false);

        if (before.lastIndexOf ("![") > before.lastIndexOf ("]"))
            found.add (rest.upToFirstOccurrenceOf (")", false, false).upToFirstOccurrenceOf (" ", false, false));
    }

    for (auto rest = page; rest.contains ("<img ");)
    {
        rest = rest.fromFirstOccurrenceOf ("<img ", false, false);
        const auto tag = rest.upToFirstOccurrenceOf (">", false, false);

        if (tag.contains ("src=\""))
            found.add (tag.fromFirstOccurrenceOf ("src=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    }

    found.removeEmptyStrings();
    return found;
}

TEST (GuideImages, everyPictureAPageNamesIsInTheTreeAndEveryGuidePageHasOne)
{
    const auto source = test::sourceFolder();
    const auto guide = source.getChildFile ("docs/guide");
    auto pages = guide.findChildFiles (juce::File::findFiles, false, "*.md");
    ASSERT_FALSE (pages.isEmpty()) << "no guide pages in " << guide.getFullPathName();
    pages.sort();

    for (const auto& page : pages)
        if (page.getFileName() != "README.md")
            EXPECT_FALSE (imagesNamedIn (page.loadFileAsString()).isEmpty()) << page.getFileName() << " shows no picture";

    pages.add (source.getChildFile ("README.md"));

    for (const auto& page : pages)
    {
        const auto images = imagesNamedIn (page.loadFileAsString());

        for (const auto& image : images)
        {
            if (image.startsWith ("http:") || image.startsWith ("https:"))
            {
                ADD_FAILURE() << page.getFileName() << " names a picture outside the tree: " << image;
                continue;
            }

            const auto file = page.getParentDirectory().getChildFile (image.upToFirstOccurrenceOf ("#", false, false));
            EXPECT_TRUE (file.existsAsFile()) << page.getFileName() << " names " << image << ", which is not there";
        }
    }

    EXPECT_FALSE (imagesNamedIn (source.getChildFile ("README.md").loadFileAsString()).isEmpty())
        << "the README shows no picture of the window";
}

} // namespace
} // namespace tarvik
