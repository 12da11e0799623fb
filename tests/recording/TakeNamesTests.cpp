#include "recording/TakeNames.h"

#include <gtest/gtest.h>

namespace orvel
{
namespace
{
struct NameCase
{
    int number, count;
    const char* name;
    const char* file;
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << c.file; }

class TrackFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P (TrackFileNames, numberTheFileAndCleanTheName)
{
    const auto& c = GetParam();
    EXPECT_EQ (makeTrackFileNames (c.number, c.count, juce::String::fromUTF8 (c.name)), juce::String::fromUTF8 (c.file));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TrackFileNames,
    ::testing::Values (NameCase { 1, 3, "Main L", "01 Main L.wav" }, NameCase { 3, 3, "Vocal", "03 Vocal.wav" },
                       NameCase { 7, 12, "", "07 Track 7.wav" }, NameCase { 7, 12, " . . ", "07 Track 7.wav" },
                       NameCase { 1, 100, "Main L", "001 Main L.wav" }, NameCase { 130, 130, "Main R", "130 Main R.wav" },
                       NameCase { 120, 99, "x", "120 x.wav" }, NameCase { 2, 5, "Vox: lead/2", "02 Vox- lead-2.wav" },
                       NameCase { 4, 5, "a\"*/:<>?\\|b", "04 a---------b.wav" },
                       NameCase { 5, 5, "  Tab\there\r\n...", "05 Tabhere.wav" }));

TEST (SanitizeFileName, cutsAt80BytesOnACharacterBoundaryAndTrimsAgain)
{
    // 79 ASCII bytes and then a two-byte character that would cross the limit.
    const auto name = juce::String (std::string (79, 'a')) + juce::String::fromUTF8 ("\xc3\xa9") + "tail";
    const auto cut = sanitizeFileName (name);
    EXPECT_EQ (cut, juce::String (std::string (79, 'a')));

    // A cut that leaves a trailing blank or dot is trimmed again.
    const auto spaced = juce::String (std::string (78, 'b')) + " .xyz";
    EXPECT_EQ (sanitizeFileName (spaced), juce::String (std::string (78, 'b')));

    // Multi-byte characters right up to the limit stay whole.
    juce::String euros;
    for (int i = 0; i < 30; ++i)
        euros += juce::String::fromUTF8 ("\xe2\x82\xac"); // 3 bytes each, 90 in all
    const auto euroCut = sanitizeFileName (euros);
    EXPECT_EQ (euroCut.getNumBytesAsUTF8(), 78u);
    EXPECT_EQ (euroCut.length(), 26);
}

TEST (StereoNames, comeFromTheLeftHalf)
{
    EXPECT_EQ (stereoFileName ("01 Main L.wav"), "01 Main.wav");
    EXPECT_EQ (stereoFileName ("04 Keys L.wav"), "04 Keys.wav");
    EXPECT_EQ (stereoFileName ("03 Left.wav"), "03 Left stereo.wav");
    EXPECT_EQ (stereoFileName (" L.wav"), " L stereo.wav");
    EXPECT_EQ (stereoTrackName ("Main L"), "Main");
    EXPECT_EQ (stereoTrackName ("AB"), "AB");

    // A name cut at 80 bytes no longer ends with " L": the pair gets " stereo".
    const auto longName = juce::String (std::string (79, 'k')) + " L";
    const auto left = makeTrackFileNames (4, 10, longName);
    EXPECT_EQ (stereoFileName (left), "04 " + juce::String (std::string (79, 'k')) + " stereo.wav");
}

TEST (WithoutLineBreaks, turnsTabsAndLineBreaksIntoBlanks)
{
    EXPECT_EQ (withoutLineBreaks ("a\tb\rc\nd"), "a b c d");
}

} // namespace
} // namespace orvel
