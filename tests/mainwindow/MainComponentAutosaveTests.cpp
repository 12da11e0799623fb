// The autosave written on its own thread by the real main component: the
// file is the session file of the same mix byte for byte, and the quit (the
// last autosave, or the window going) loses no autosave given before it.
#include "engine/session/SessionFile.h"
#include "mainwindow/kit/MainComponentKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
juce::String channelNameIn (const juce::File& file)
{
    for (auto child : readSessionFile (file))
        if (child.hasType ("Channel") && (int) child["index"] == 0)
            return child["name"].toString();

    return {};
}

TEST (MainComponentAutosave, isTheSessionFileOfTheSameMixByteForByte)
{
    test::MainComponentKit kit;
    kit.engine.mixer().setChannelCount (6);
    auto component = kit.make();
    component->heartbeat().setHeartbeatRunning (false);
    kit.engine.channels[0]->name = "Pulpit";
    kit.engine.channels[2]->faderDb = -7.5f;
    kit.engine.channels[3]->mute = true;

    // A save writes the session file here and hands the autosave over.
    const auto saved = kit.folder.file ("Show.orvelrack");
    component->sessions().writeSessionTo (saved);
    ASSERT_TRUE (component->sessions().waitForAutosaves());

    juce::MemoryBlock autosave, session;
    ASSERT_TRUE (component->sessions().getAutosaveFile().loadFileAsData (autosave));
    ASSERT_TRUE (saved.loadFileAsData (session));
    EXPECT_EQ (autosave, session);
    EXPECT_EQ (kit.folder.file ("appdata").findChildFiles (juce::File::findFiles, false, "*.orvelrack*").size(), 1)
        << "no temporary file is left beside the autosave";
}

TEST (MainComponentAutosave, theQuitLosesNoAutosaveGivenBeforeIt)
{
    struct Case
    {
        const char* name;
        const char* lastName; // channel 1's name just before the quit
        std::function<void (std::unique_ptr<MainComponent>&)> quit;
    };

    const Case cases[] = {
        { "the quit's autosave", "Quit", [] (std::unique_ptr<MainComponent>& component) {
              // Written when it returns, after the autosaves given before it.
              EXPECT_TRUE (component->sessions().autosaveSessionAtQuit());
              EXPECT_EQ (channelNameIn (component->sessions().getAutosaveFile()), "Quit");
              component.reset();
          } },
        { "the window going right after an autosave", "Last", [] (std::unique_ptr<MainComponent>& component) {
              component.reset();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::MainComponentKit kit;
        auto component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
        const auto file = component->sessions().getAutosaveFile();

        for (const auto* name : { "First", "Second", "Last" })
        {
            kit.engine.channels[0]->name = name;
            ASSERT_TRUE (component->sessions().autosaveSession());
        }

        kit.engine.channels[0]->name = c.lastName;
        c.quit (component);

        EXPECT_EQ (channelNameIn (file), c.lastName);
        EXPECT_EQ (kit.folder.file ("appdata").findChildFiles (juce::File::findFiles, false, "*.orvelrack*").size(), 1);
    }
}

} // namespace
} // namespace tarvik
