// What the main-component tests that run real test plug-ins in sandbox
// children share: making a built test plug-in known, and ending cleanly.
#pragma once

#include "MainComponentKit.h"
#include "engine/chains/TargetId.h"
#include "platform/ChildProcessWatch.h"
#include "plugins/SandboxProcess.h"
#include "support/TestPlugins.h"

#include <gtest/gtest.h>

namespace tarvik::test
{
/** Scans the built test plug-in name and adds it to the engine's known
    plug-ins; an empty description when it cannot be scanned. */
inline juce::PluginDescription knowTestPlugin (AudioEngine& engine, const juce::String& name)
{
    const auto type = scanTestPlugin (name);

    if (! type)
        return {};

    engine.knownPlugins.addType (*type);
    return *type;
}

/** The main component goes first, then every chain's plug-ins, and no
    sandbox child may be left running. */
inline void endSandboxedTest (MainComponentKit& kit, std::unique_ptr<MainComponent>& main)
{
    main.reset();

    for (auto target : allTargetIds())
        kit.engine.mixer().getChain (target)->clear();

    sandbox::SandboxProcess::setDefaultExecutable ({});
    EXPECT_TRUE (platform::ChildProcessWatch::getInstance().waitUntilAllReaped (10000)) << "a child is left";
}
} // namespace tarvik::test
