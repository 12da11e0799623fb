/*
 * Pins how XDG_CONFIG_HOME decides the per-user settings folder: an absolute path is taken as it
 * stands and sub-folders hang below it, while a relative or empty value gives .config in the home
 * folder.
 */
#include "platform/AppDataFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (AppDataFolder, followsXdgConfigHomeAndFallsBackToDotConfig)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    {
        test::ScopedEnvironment xdg ("XDG_CONFIG_HOME", "/tmp/orvel-config");
        EXPECT_EQ (platform::userAppDataFolder(), juce::File ("/tmp/orvel-config"));
        EXPECT_EQ (platform::appDataSubFolder ("Orvel Audio/Orvel Rack"), juce::File ("/tmp/orvel-config/Orvel Audio/Orvel Rack"));
    }
    {
        // Taken literally, this value would depend on the working directory.
        test::ScopedEnvironment xdg ("XDG_CONFIG_HOME", "relative/path");
        EXPECT_EQ (platform::userAppDataFolder(), home.getChildFile (".config"));
    }
    {
        test::ScopedEnvironment xdg ("XDG_CONFIG_HOME", "");
        EXPECT_EQ (platform::userAppDataFolder(), home.getChildFile (".config"));
    }
}
} // namespace
} // namespace tarvik
