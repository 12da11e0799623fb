#include "platform/SettingsValues.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (SettingsValues, aBooleanIsOnlyOneOrZeroAndAnythingElseGivesItsDefault)
{
    struct Case { const char* stored; bool whenDefaultOn, whenDefaultOff; };

    for (const auto& c : { Case { "1", true, true }, Case { "0", false, false }, Case { "true", true, false },
                           Case { "false", true, false }, Case { "2", true, false }, Case { "-1", true, false },
                           Case { "", true, false }, Case { "yes", true, false }, Case { "<x/>", true, false } })
    {
        juce::PropertySet settings;
        settings.setValue ("sandboxThirdParty", juce::String (c.stored));
        EXPECT_EQ (platform::readSettingBool (settings, "sandboxThirdParty", true), c.whenDefaultOn) << c.stored;
        EXPECT_EQ (platform::readSettingBool (settings, "sandboxThirdParty", false), c.whenDefaultOff) << c.stored;
    }

    juce::PropertySet empty;
    EXPECT_TRUE (platform::readSettingBool (empty, "missing", true));
    EXPECT_FALSE (platform::readSettingBool (empty, "missing", false));

    platform::writeSettingBool (empty, "setupDone", true);
    EXPECT_EQ (empty.getValue ("setupDone"), "1");
    platform::writeSettingBool (empty, "setupDone", false);
    EXPECT_EQ (empty.getValue ("setupDone"), "0");
}

TEST (SettingsValues, aListKeepsItsLinesInOrderAndDropsBlankOnes)
{
    juce::PropertySet settings;
    settings.setValue ("manualDesks", "\nALSA|Desk\r\n   \n\nJACK|Other\n");
    EXPECT_EQ (platform::readSettingLines (settings, "manualDesks"), juce::StringArray ({ "ALSA|Desk", "JACK|Other" }));
    EXPECT_TRUE (platform::readSettingLines (settings, "missing").isEmpty());
}
} // namespace
} // namespace tarvik
