#include "app/SettingsFile.h"
#include "app/TarvikApplication.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
class SettingsFileTest : public testing::Test
{
protected:
    test::ScopedTempFolder home;
    test::ScopedEnvironment xdg { "XDG_CONFIG_HOME", home.get().getFullPathName() };

    juce::File newFile() const { return home.file ("Orvel Audio/Orvel Rack/Orvel Rack.settings"); }
    juce::File oldFolder() const { return home.file ("Verrin Audio/Tarvik"); }
};

TEST_F (SettingsFileTest, liesUnderTheConfigFolderNotTheHomeFolder)
{
    EXPECT_EQ (makeSettingsOptions().getDefaultFile(), newFile());

    juce::ApplicationProperties properties;
    properties.setStorageParameters (makeSettingsOptions());
    properties.getUserSettings()->setValue ("skin", 3);
    ASSERT_TRUE (properties.getUserSettings()->save());
    EXPECT_TRUE (newFile().existsAsFile());
    EXPECT_TRUE (juce::XmlDocument::parse (newFile()) != nullptr);
}

TEST_F (SettingsFileTest, theOlderSettingsAndSessionsMoveOverOnlyWhenThereAreNoNewSettings)
{
    ASSERT_TRUE (oldFolder().createDirectory());
    ASSERT_TRUE (oldFolder().getChildFile ("Tarvik.settings").replaceWithText ("<PROPERTIES/>"));
    ASSERT_TRUE (oldFolder().getChildFile ("Sunday.tarvik").replaceWithText ("<TarvikSession/>"));
    ASSERT_TRUE (oldFolder().getChildFile ("sub").createDirectory());
    ASSERT_TRUE (oldFolder().getChildFile ("sub/Deep.tarvik").replaceWithText ("x"));

    juce::String error;
    ASSERT_TRUE (migrateLegacySettings (makeSettingsOptions(), error)) << error;
    EXPECT_EQ (newFile().loadFileAsString(), "<PROPERTIES/>");
    EXPECT_EQ (newFile().getSiblingFile ("Sunday.orvelrack").loadFileAsString(), "<TarvikSession/>");
    EXPECT_FALSE (newFile().getSiblingFile ("Deep.orvelrack").exists());
    EXPECT_TRUE (oldFolder().getChildFile ("Tarvik.settings").existsAsFile());

    // A second start finds the new file and copies nothing.
    ASSERT_TRUE (newFile().replaceWithText ("<PROPERTIES><VALUE name=\"skin\" val=\"2\"/></PROPERTIES>"));
    ASSERT_TRUE (oldFolder().getChildFile ("Later.tarvik").replaceWithText ("y"));
    ASSERT_TRUE (migrateLegacySettings (makeSettingsOptions(), error));
    EXPECT_TRUE (newFile().loadFileAsString().contains ("skin"));
    EXPECT_FALSE (newFile().getSiblingFile ("Later.orvelrack").exists());
}

TEST_F (SettingsFileTest, theMoveNeverReplacesASessionOfTheSameName)
{
    ASSERT_TRUE (oldFolder().createDirectory());
    ASSERT_TRUE (oldFolder().getChildFile ("Tarvik.settings").replaceWithText ("<PROPERTIES/>"));
    ASSERT_TRUE (oldFolder().getChildFile ("Autosave.tarvik").replaceWithText ("older"));
    ASSERT_TRUE (oldFolder().getChildFile ("Other.tarvik").replaceWithText ("other"));
    const auto autosave = newFile().getSiblingFile ("Autosave.orvelrack");
    ASSERT_TRUE (autosave.getParentDirectory().createDirectory());
    ASSERT_TRUE (autosave.replaceWithText ("this program's autosave"));

    juce::String error;
    ASSERT_TRUE (migrateLegacySettings (makeSettingsOptions(), error)) << error;
    EXPECT_EQ (autosave.loadFileAsString(), "this program's autosave");
    EXPECT_EQ (newFile().getSiblingFile ("Other.orvelrack").loadFileAsString(), "other");
}

TEST_F (SettingsFileTest, withoutOlderSettingsNothingIsCreated)
{
    juce::String error;
    EXPECT_TRUE (migrateLegacySettings (makeSettingsOptions(), error));
    EXPECT_FALSE (newFile().getParentDirectory().exists());
}

TEST (Screenshot, writesAPngOfTheComponentAndReplacesAnOldFile)
{
    test::ScopedTempFolder folder;
    const auto file = folder.file ("shot.png");
    ASSERT_TRUE (file.replaceWithText ("old"));

    juce::Component component;
    component.setSize (40, 30);
    ASSERT_TRUE (TarvikApplication::writeScreenshot (component, file));

    const auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (image.getWidth(), 40);
    EXPECT_EQ (image.getHeight(), 30);

    EXPECT_FALSE (TarvikApplication::writeScreenshot (component, folder.file ("missing/shot.png")));
}

} // namespace
} // namespace tarvik
