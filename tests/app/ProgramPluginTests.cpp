// The program with a keyed plug-in running in its own process: it starts,
// shows its window and ends cleanly, the plug-in's editor hook let go before
// the engine goes.
#include "engine/AudioEngine.h"
#include "plugins/KnownPluginListStore.h"
#include "support/ProgramFixture.h"
#include "support/TestPlugins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

TEST_F (ProgramTest, aSessionWithAKeyedPluginInTheProcessStartsShowsAndEndsCleanly)
{
    ORVEL_REQUIRE_DISPLAY();

    // The session and the plug-in list as the program itself would write them.
    juce::String session, pluginList;
    {
        AudioEngine engine;
        engine.sandboxThirdParty = false;
        const auto type = test::scanTestPlugin ("OrvelTestSidechain");
        ASSERT_TRUE (type.has_value());
        engine.knownPlugins.addType (*type);
        engine.mixer().setChannelCount (4);
        juce::String error;
        ASSERT_TRUE (engine.chains().insertPlugin (0, *type, -1, error)) << error;
        engine.chains().setKeySources (0, 0, { 2 });
        session = engine.session().createSessionTree().toXmlString();
        pluginList = engine.knownPlugins.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    seedSetting ("sandboxThirdParty", "0");
    seedSetting (KnownPluginListStore::settingsKey, pluginList);
    seedAutosave (session);

    int exitCode = -1;
    juce::String output;
    const auto image = shot ({ "--demo", "--no-welcome" }, exitCode, 1, &output);

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (image.isValid());

    // The run wrote the session back with the plug-in and its key source.
    const auto written = juce::XmlDocument::parse (autosaveFile());
    ASSERT_NE (written, nullptr);
    const auto* channel = written->getChildByAttribute ("index", "0");
    ASSERT_NE (channel, nullptr);
    const auto* insert = channel->getChildByName ("Insert");
    ASSERT_NE (insert, nullptr) << written->toString();
    EXPECT_EQ (insert->getStringAttribute ("keys"), "2");
}

} // namespace
} // namespace tarvik
