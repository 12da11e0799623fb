/*
 * Tests the file that tells a start whether the run before it ended cleanly. markRunning reports
 * whether a marker was already there and writes a new one; remove takes it away at a clean
 * shutdown. A marker still found at the next start therefore means a crash.
 */
#include "engine/session/RunningMarker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace tarvik
{
namespace
{

/** The marker of an application data folder that does not exist yet. */
class RunningMarkerTest : public ::testing::Test
{
protected:
    // Each member is built from the one above it, so the order of declaration matters.
    test::ScopedTempFolder temp;
    juce::File appData = temp.file ("Orvel Audio/Orvel Rack");
    juce::File markerFile = appData.getChildFile (RunningMarker::fileName);
};

TEST_F (RunningMarkerTest, AFirstStartFindsNoMarkerAndLeavesOneWithTheStartTime)
{
    RunningMarker marker (markerFile);
    EXPECT_FALSE (marker.existedAtStart);

    EXPECT_FALSE (marker.markRunning());
    // Its own new marker must not count as one left behind.
    EXPECT_FALSE (marker.existedAtStart);
    ASSERT_TRUE (markerFile.existsAsFile());

    // Local time with milliseconds and the zone, no line end.
    const auto text = markerFile.loadFileAsString().toStdString();
    // regex_match has to cover the whole text, so a trailing line end would fail.
    const std::regex iso (R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(Z|[+-]\d{2}:\d{2}))");
    EXPECT_TRUE (std::regex_match (text, iso)) << text;
}

TEST_F (RunningMarkerTest, AStartAfterACrashFindsTheMarkerAndRewritesIt)
{
    appData.createDirectory();
    ASSERT_TRUE (markerFile.replaceWithText ("left behind"));

    RunningMarker marker (markerFile);
    EXPECT_TRUE (marker.markRunning());
    EXPECT_TRUE (marker.existedAtStart);
    EXPECT_NE (markerFile.loadFileAsString(), "left behind");
}

TEST_F (RunningMarkerTest, ACleanShutdownRemovesTheMarkerAndTheNextStartIsClean)
{
    {
        RunningMarker marker (markerFile);
        marker.markRunning();
        EXPECT_TRUE (marker.remove());
        EXPECT_FALSE (markerFile.exists());
        EXPECT_TRUE (marker.remove()) << "a marker that is already gone is removed";
    }

    RunningMarker next (markerFile);
    EXPECT_FALSE (next.markRunning());
}

TEST_F (RunningMarkerTest, AFolderNamedLikeTheMarkerIsNoMarkerAndIsLeftAlone)
{
    // This also makes the parent folders, so only the kind of entry at the path differs from a
    // real marker.
    ASSERT_TRUE (markerFile.createDirectory());

    RunningMarker marker (markerFile);
    EXPECT_FALSE (marker.markRunning());
    EXPECT_TRUE (marker.remove());
    EXPECT_TRUE (markerFile.isDirectory());
}

TEST_F (RunningMarkerTest, AnUnwritableFolderLeavesNoMarkerAndTheRunGoesOn)
{
    // The application data "folder" is a file, so nothing can go inside it.
    ASSERT_TRUE (temp.file ("Orvel Audio").replaceWithText ("not a folder"));

    RunningMarker marker (markerFile);
    // False means that no earlier marker was found; it does not tell that the write failed.
    EXPECT_FALSE (marker.markRunning());
    EXPECT_FALSE (markerFile.exists());
    EXPECT_TRUE (marker.remove());
}

} // namespace
} // namespace tarvik
