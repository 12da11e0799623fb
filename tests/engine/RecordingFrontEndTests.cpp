// The engine's side of a take: which inputs become tracks and under which
// names, and the hand-over to the recorder.
#include "engine/MixerTestSupport.h"
#include "recording/TracksFile.h"
#include "support/TestSupport.h"

namespace tarvik
{
namespace
{

/** Eight channels on eight device inputs, none armed. */
class RecordingFrontEnd : public test::MixerFixture
{
protected:
    // Also ends a take that a failed assertion left running. The wait comes after the stop, and
    // both come before the base fixture is torn down.
    ~RecordingFrontEnd() override
    {
        engine.recorder.stop();
        engine.recorder.waitForJobs();
    }

    // With input left at -1 the channel records the input of its own number, so channel 4 gives
    // input 4. The reference lets a test change further settings.
    EngineChannel& arm (int c, const juce::String& name, int input = -1)
    {
        auto& record = channel (c);
        record.name = name;
        record.input = input;
        record.armed = true;
        return record;
    }

    // Joins channel c with the one after it; the error text is dropped, so a test sees only
    // whether it worked.
    bool pair (int c)
    {
        juce::String error;
        return engine.mixer().setChannelStereo (c, true, error);
    }

    /** "input name side" per track, joined with " | ". */
    juce::String tracks (bool multitrack = true) const
    {
        juce::StringArray lines;

        // The side is quoted so that a mono track shows as a visible pair of empty quotes.
        for (const auto& t : engine.recording().makeRecordTracks (multitrack))
            lines.add (juce::String (t.input) + " " + juce::String::fromUTF8 (t.name.c_str()) + " "
                       + juce::String (t.side).quoted());

        return lines.joinIntoString (" | ");
    }

    static constexpr const char* mainTracks = "128 Main L \"L\" | 129 Main R \"R\"";
};

// Nothing sets engine.running here, so the start is refused before the take's folder is made,
// although a channel is armed.
TEST_F (RecordingFrontEnd, withoutARunningDeviceTheRecorderIsNotAsked)
{
    test::ScopedTempFolder folder;
    const auto take = folder.file ("Take");
    arm (0, "Pastor");
    juce::String error;
    EXPECT_FALSE (engine.recording().startRecording (take.getFullPathName(), true, "Take", error));
    EXPECT_EQ (error, "No audio interface is running.");
    EXPECT_FALSE (engine.recorder.isRecording());
    EXPECT_FALSE (take.exists());
}

TEST_F (RecordingFrontEnd, aTakeThatIsNotMultitrackHoldsMainAlone)
{
    arm (0, "Pastor");
    arm (3, "Choir");
    EXPECT_EQ (tracks (false), mainTracks);
    EXPECT_EQ (engine.recording().makeRecordTracks (false).size(), 2u);
}

// Spaces around a name are trimmed. An empty name falls back to the channel number counted from
// one, so channel 1 on input 1 becomes "Ch 2".
TEST_F (RecordingFrontEnd, armedChannelsAreNamedOrNumbered)
{
    arm (0, "  Pastor ");
    arm (1, "");
    EXPECT_EQ (tracks(), juce::String (mainTracks) + " | 0 Pastor \"\" | 1 Ch 2 \"\"");
}

// Only channel 4 is armed, yet both halves are recorded, under its name.
TEST_F (RecordingFrontEnd, aWholeStereoPairIsMarkedLeftAndRight)
{
    arm (4, "Band");
    ASSERT_TRUE (pair (4));
    EXPECT_EQ (tracks(), juce::String (mainTracks) + " | 4 Band L \"L\" | 5 Band R \"R\"");
}

// Channel 1 comes first and claims input 5, so the pair on 4 and 5 keeps input 4 only. The side is
// then empty though the name still ends in L. Tracks follow channel order, hence 5 before 4.
TEST_F (RecordingFrontEnd, aPairWhoseSecondInputIsTakenRecordsItsFirstAsMono)
{
    arm (1, "Keys", 5);
    arm (4, "Band");
    ASSERT_TRUE (pair (4));
    EXPECT_EQ (tracks(), juce::String (mainTracks) + " | 5 Keys \"\" | 4 Band L \"\"");
}

TEST_F (RecordingFrontEnd, aPairOnTheLastInputRecordsOnlyThatInput)
{
    // The second half does not exist: nothing else may stand in for it.
    arm (2, "Pad", 7);
    ASSERT_TRUE (pair (2));
    EXPECT_EQ (tracks(), juce::String (mainTracks) + " | 7 Pad L \"\"");
}

TEST_F (RecordingFrontEnd, eachInputIsRecordedOnceByTheLowestChannel)
{
    arm (2, "Lectern", 3);
    arm (5, "Spare", 3);
    EXPECT_EQ (tracks(), juce::String (mainTracks) + " | 3 Lectern \"\"");
}

// Channel 3 is the second half of the pair on 2, so its own name gives way to "Left R". A count of
// 7 leaves channels 0 to 6, which drops channel 7 although it is still armed.
TEST_F (RecordingFrontEnd, channelsThatHearNothingOrAreNotThereGiveNoTrack)
{
    arm (0, "Silent").noInput = true;
    arm (2, "Left");
    ASSERT_TRUE (pair (2));
    arm (3, "Hidden");
    arm (4, "Far", 12);           // beyond the 8 device inputs
    arm (7, "Beyond");
    engine.mixer().setChannelCount (7);
    EXPECT_EQ (tracks(), juce::String (mainTracks) + " | 2 Left L \"L\" | 3 Left R \"R\"");
}

TEST_F (RecordingFrontEnd, aRunningDeviceStartsTheTakeWithTheTrackList)
{
    test::ScopedTempFolder folder;
    const auto take = folder.file ("Sunday");
    arm (0, "Pastor");
    arm (4, "Band");
    ASSERT_TRUE (pair (4));
    // The flag alone makes the engine count as running; the test opens no device.
    engine.running = true;

    juce::String error;
    ASSERT_TRUE (engine.recording().startRecording (take.getFullPathName(), true, "Sunday", error)) << error;
    EXPECT_TRUE (engine.recorder.isRecording());
    // Two tracks for Main, one for Pastor and two for the Band pair.
    EXPECT_EQ (engine.recorder.getDiskWriter().getStatus().trackCount, 5);

    // Read while the take is still running, so the list must be on disk from the start and not
    // only after the stop.
    const auto list = take.getChildFile (orvel::tracksFileName).loadFileAsString();
    EXPECT_TRUE (list.contains ("Pastor")) << list;
    EXPECT_TRUE (list.contains ("stereo")) << list;

    EXPECT_FALSE (engine.recording().startRecording (take.getFullPathName(), true, "Sunday", error));
    EXPECT_EQ (error, "Already recording.") << "the recorder's own refusal comes back";

    // The take has to end here: the temporary folder is a local and goes before the fixture's
    // destructor could stop the recorder.
    engine.recorder.stop();
    engine.recorder.waitForJobs();
    engine.running = false;
}

} // namespace
} // namespace tarvik
