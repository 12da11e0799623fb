// A session of sandboxed plug-ins replaced as a whole (a file opened, a new
// session, an undo that puts other chains back): the window's thread does not
// wait while the old plug-ins' children end (the guard fails a test whose
// window does), and every one of those children still ends.
#include "engine/session/SessionFile.h"
#include "kit/MainComponentKit.h"
#include "kit/SandboxedKit.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxCloser.h"
#include "plugins/SandboxProcess.h"
#include "plugins/SandboxedPlugin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr int channels = 3;

/** How the session is replaced. */
enum class Road
{
    open, // a session file of an empty mix opened
    cleared, // New session, answered with Clear
    undo, // the banner's Undo puts back chains from before the plug-ins
};

class SessionReplace : public testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        sandbox::SandboxProcess::setDefaultExecutable (test::buildFolder().getChildFile ("bin/Orvel Rack"));
        kit.engine.sandboxThirdParty = true;
        kit.engine.mixer().setChannelCount (channels);
        main = kit.make();
        main->heartbeat().setHeartbeatRunning (false);
    }

    void TearDown() override { test::endSandboxedTest (kit, main); }

    /** Replaces the session by the road, on the message thread. */
    void replace (const juce::ValueTree& before)
    {
        switch (GetParam())
        {
            case Road::open:
            {
                const auto file = kit.folder.file ("Empty.orvelrack");
                ASSERT_TRUE (writeSessionFile (before, file));
                main->sessions().loadSession (file);
                break;
            }
            case Road::cleared:
                main->sessions().resetSessionChanges();
                kit.dialogs->answer = 1;
                main->sessions().confirmNewSession();
                break;
            case Road::undo:
                main->undo().undoToSnapshot (before);
                break;
        }
    }

    test::ScopedTempFolder runtime;
    test::ScopedEnvironment runtimeDir { "XDG_RUNTIME_DIR", runtime.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
};

TEST_P (SessionReplace, theWindowDoesNotWaitWhileTheOldPluginsChildrenEndAndEveryOneEnds)
{
    // The mix before any plug-in: read on the message thread, nothing waits.
    const auto before = kit.engine.session().createSessionTree();
    const auto gain = test::knowTestPlugin (kit.engine, "OrvelTestStereoGain");
    std::vector<int> children;

    test::offMessageThread ([&] {
        for (int c = 0; c < channels; ++c)
        {
            juce::String error;
            EXPECT_TRUE (kit.engine.chains().insertPlugin (c, gain, -1, error)) << error;
        }
    });

    for (int c = 0; c < channels; ++c)
    {
        auto* slot = kit.engine.mixer().getChain (c)->getSlot (0);
        ASSERT_NE (slot, nullptr);
        ASSERT_NE (slot->sandboxed, nullptr);
        children.push_back (slot->sandboxed->getProcessIdForTests());
        ASSERT_GT (children.back(), 0);
    }

    replace (before); // the guard fails the test here if a child's end is waited on

    for (int c = 0; c < channels; ++c)
        EXPECT_EQ (kit.engine.mixer().getChain (c)->getNumSlots(), 0) << "channel " << c;

    EXPECT_TRUE (sandbox::closer::waitUntilAllClosed (10000));

    for (const auto child : children)
        EXPECT_TRUE (test::pumpUntil ([&] { return platform::ChildProcessWatch::getInstance().hasEnded (child); }, 10000))
            << "child " << child << " still runs";
}

INSTANTIATE_TEST_SUITE_P (Roads, SessionReplace, testing::Values (Road::open, Road::cleared, Road::undo),
                          [] (const testing::TestParamInfo<Road>& info) {
                              switch (info.param)
                              {
                                  case Road::open: return "opened";
                                  case Road::cleared: return "newSession";
                                  case Road::undo: return "undo";
                              }

                              return "unknown";
                          });

} // namespace
} // namespace tarvik
