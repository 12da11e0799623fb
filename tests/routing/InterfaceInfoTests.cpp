/*
 * Sorts audio interfaces into a kind, brand and model by their device name alone.
 * identifyInterface goes by the first rule that matches, so the rows with two known names in one
 * string pin the order of the rules. A name that fits no rule is generic and keeps its own text as
 * the model. Splitting a name into words, looking for a model word and building the display name
 * are tested on their own.
 */
#include "routing/InterfaceInfo.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// One device name and what it must be identified as. An empty brand is expected where the name
// alone says enough or the maker isn't recognised.
struct InterfaceCase
{
    const char* deviceName;
    InterfaceKind kind;
    const char* brand;
    const char* model; // nullptr: the device name itself
};

class InterfaceByName : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P (InterfaceByName, isIdentifiedByTheFirstRuleThatMatches)
{
    const auto& c = GetParam();
    const auto info = identifyInterface (c.deviceName);
    EXPECT_EQ (info.kind, c.kind);
    EXPECT_EQ (info.brand, c.brand);
    // Both sides of the choice are made into a juce::String, so texts are compared and not
    // pointers.
    EXPECT_EQ (info.model, c.model != nullptr ? juce::String (c.model) : juce::String (c.deviceName));
}

// Short names for the enum values keep each row of the table on one line.
constexpr auto desk = InterfaceKind::desk, network = InterfaceKind::network, madi = InterfaceKind::madi,
               generic = InterfaceKind::generic;

// Where the maker is recognised but the model isn't, the model is the word "desk". A new rule
// needs a look at the rows with two names in them, since placing it too early can take a name away
// from the rule that should win.
INSTANTIATE_TEST_SUITE_P (DeviceNames, InterfaceByName, ::testing::Values (
    InterfaceCase { "Dante Virtual Soundcard", network, "", "Dante Virtual Soundcard" },
    InterfaceCase { "Dante Via (x64)", network, "", nullptr },
    InterfaceCase { "Dante WING stage", network, "", nullptr },           // Dante before any desk
    InterfaceCase { "Waves SoundGrid", network, "Waves", "SoundGrid" },
    InterfaceCase { "RME MADIface USB", madi, "", nullptr },
    InterfaceCase { "MADI Behringer X32 bridge", madi, "", nullptr },     // MADI before the desk makers
    InterfaceCase { "SQ-6", desk, "Allen & Heath", "SQ" },
    InterfaceCase { "Allen&Heath SQ", desk, "Allen & Heath", "SQ" },
    InterfaceCase { "Avantis USB", desk, "Allen & Heath", "Avantis" },
    InterfaceCase { "dLive DX Card", desk, "Allen & Heath", "dLive" },
    InterfaceCase { "Qu-24", desk, "Allen & Heath", "Qu" },
    InterfaceCase { "QuSB", desk, "Allen & Heath", "Qu" },
    InterfaceCase { "Qu 16 Chrome", desk, "Allen & Heath", "Qu" },
    InterfaceCase { "Quad Capture", generic, "", nullptr },               // qu with no digit after it
    InterfaceCase { "CQ-20B", desk, "Allen & Heath", "CQ" },
    InterfaceCase { "WING", desk, "Behringer", "WING" },
    InterfaceCase { "WING X32 USB", desk, "Behringer", "WING" },          // WING comes before X32
    InterfaceCase { "X-USB", desk, "Behringer", "X32" },
    InterfaceCase { "X-USB, USB Audio", desk, "Behringer", "X32" },       // an ALSA card name
    InterfaceCase { "X-LIVE", desk, "Behringer", "X32" },
    InterfaceCase { "Behringer X 32", desk, "Behringer", "X32" },         // joined word x32
    InterfaceCase { "M32R", desk, "Midas", "M32" },
    InterfaceCase { "DN32-USB", desk, "Midas", "M32" },
    InterfaceCase { "XR18", desk, "Behringer", "X Air" },
    InterfaceCase { "MR18", desk, "Midas", "M Air" },
    InterfaceCase { "Midas HD96-24", desk, "Midas", "HD96" },
    InterfaceCase { "Midas Pro2", desk, "Midas", "M32" },
    InterfaceCase { "Yamaha QL5", desk, "Yamaha", "QL5" },
    InterfaceCase { "Yamaha RIVAGE PM", desk, "Yamaha", "Rivage" },
    InterfaceCase { "Yamaha Steinberg USB", desk, "Yamaha", "desk" },
    InterfaceCase { "Yamaha TF", desk, "Yamaha", "TF" },
    InterfaceCase { "Soundcraft Ui24R", desk, "Soundcraft", "Ui24R" },
    InterfaceCase { "Soundcraft Signature 12", desk, "Soundcraft", "desk" },
    InterfaceCase { "Ui16", desk, "Soundcraft", "desk" },
    InterfaceCase { "StudioLive 32", desk, "PreSonus", "StudioLive" },
    InterfaceCase { "DiGiCo UB MADI", madi, "", nullptr },
    InterfaceCase { "DiGiCo SD9", desk, "DiGiCo", "desk" },
    InterfaceCase { "Focusrite USB ASIO", generic, "", nullptr },
    InterfaceCase { "system", generic, "", nullptr },                     // the JACK server's ports
    InterfaceCase { "", generic, "", "" }));

// Joined words come after the single ones: "sq" and "6" add "sq6" at the end. A word that already
// holds a digit isn't joined to the next, so "x32 2" gives no "x322".
TEST (InterfaceWords, areRunsOfLettersAndDigitsThenJoinedLetterDigitPairs)
{
    EXPECT_EQ (splitInterfaceWords ("sq-6").joinIntoString ("|"), "sq|6|sq6");
    EXPECT_EQ (splitInterfaceWords ("x 32").joinIntoString ("|"), "x|32|x32");
    EXPECT_EQ (splitInterfaceWords ("x32 2 usb").joinIntoString ("|"), "x32|2|usb"); // x32 holds a digit
    // Separators alone leave no words, not even an empty one.
    EXPECT_EQ (splitInterfaceWords ("  --").size(), 0);
}

TEST (InterfaceModelWord, needsADigitRightAfterThePrefix)
{
    EXPECT_TRUE (hasModelWord (splitInterfaceWords ("qu24"), "qu"));
    // The blank doesn't matter, because splitting also yields the joined word "qu16", where a
    // digit follows the prefix. "quad" has a letter in that place and a bare "qu" has nothing.
    EXPECT_TRUE (hasModelWord (splitInterfaceWords ("qu 16"), "qu"));
    EXPECT_FALSE (hasModelWord (splitInterfaceWords ("quad"), "qu"));
    EXPECT_FALSE (hasModelWord (splitInterfaceWords ("qu pac"), "qu"));
    EXPECT_FALSE (hasModelWord (splitInterfaceWords ("qu"), "qu"));
}

TEST (InterfaceDisplayName, joinsBrandAndModelOrUsesWhicheverIsSet)
{
    // With both parts set they are joined by one blank. With one of them empty no blank is left
    // over at either end, and two empty parts give an empty text.
    EXPECT_EQ (identifyInterface ("SQ-5").displayName(), "Allen & Heath SQ");
    EXPECT_EQ (identifyInterface ("Dante Virtual Soundcard").displayName(), "Dante Virtual Soundcard");
    EXPECT_EQ (identifyInterface ("Scarlett 18i20").displayName(), "Scarlett 18i20");
    EXPECT_EQ (identifyInterface ("").displayName(), "");
    // A brand without a model is put together by hand, since no name in the table above gives one.
    EXPECT_EQ ((InterfaceInfo { InterfaceKind::desk, "Brand", {} }).displayName(), "Brand");
}

} // namespace
} // namespace tarvik
