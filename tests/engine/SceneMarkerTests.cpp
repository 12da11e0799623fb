/*
 * Recalls scenes with and without a running take and checks which markers result. One case stores
 * a scene, starts a take in a temporary folder, pushes silent audio through the disk writer and
 * then recalls the scene. It compares the recorder's marker list with the CSV in the take's
 * folder. The other recalls with no take and expects nothing to be recorded.
 */
#include "engine/ShowTestSupport.h"
#include "recording/MarkersFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** Scene recalls against the engine's own recorder. */
class SceneMarkers : public test::ShowFixture
{
protected:
    int addScene (const juce::String& name)
    {
        // Counted before the store, so it is the last place once the new scene is in. Moving the
        // scene there makes the returned index right wherever store() put it.
        const auto index = scenes.getNumScenes();
        scenes.moveScene (scenes.store (name), index);
        return index;
    }

    /** One block of silence on every tap, as the block processor hands it over. */
    void pushBlock (int frames)
    {
        std::vector<float> silence ((size_t) frames, 0.0f);
        const float* taps[DiskWriter::numTaps];

        for (auto& tap : taps)
            tap = silence.data();

        engine.recorder.getDiskWriter().pushBlock (taps, DiskWriter::numTaps, frames);
    }

    SceneManager& scenes = *engine.sceneManager;
    test::ScopedTempFolder temp;
};

TEST_F (SceneMarkers, aRecallDuringATakeMarksItWithTheScenesNameAtTheTakesPosition)
{
    const auto verse = addScene ("Verse 2");
    const auto take = temp.file ("Take");
    std::string error;
    ASSERT_TRUE (engine.recorder.start (take.getFullPathName().toStdString(), 48000.0, "Show",
                                        { { 128, "Main L", "L" }, { 129, "Main R", "R" } }, error))
        << error;
    // Moves the take off zero, so a marker at 480 cannot be a default position.
    pushBlock (480);

    scenes.recall (verse);

    const auto& markers = engine.recorder.getMarkers();
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_EQ (markers[0].name, "Verse 2");
    EXPECT_EQ (markers[0].position, 480u);
    // Read while the take still runs: the marker has to be on disk right after the recall, not
    // only after stop().
    const auto written = orvel::readMarkersCsv (take);
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written[0].name, "Verse 2");

    engine.recorder.stop();
    engine.recorder.waitForJobs();
    EXPECT_EQ (engine.recorder.takeResults(), "ok");
    EXPECT_EQ (orvel::readMarkersCsv (take).size(), 1u);
}

TEST_F (SceneMarkers, aRecallWithNoTakeWritesNoMarker)
{
    scenes.recall (addScene ("Intro"));

    EXPECT_TRUE (engine.recorder.getMarkers().empty());
    EXPECT_TRUE (engine.recorder.getLiveFolder().empty());
    EXPECT_FALSE (engine.recorder.isBusy());
}

} // namespace
} // namespace tarvik
