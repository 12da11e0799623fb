#pragma once

#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"
#include "engine/kit/TestPluginFormat.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"

#include <gtest/gtest.h>

namespace tarvik::test
{

/** An engine without a device for 16 inputs and 8 outputs that knows the
    fake plug-in format, with sandboxing off so that every fake runs in the
    process. */
class SessionFixture : public testing::Test
{
protected:
    static constexpr int inputs = 16;

    SessionFixture()
    {
        engine.formatManager.addFormat (new TestPluginFormat());
        engine.sandboxThirdParty = false;
        engine.prepare (48000.0, 256, inputs, 8);
        engine.session().resetSession();
    }

    /** A fake gain plug-in the engine has scanned. */
    juce::PluginDescription known (double gain = 1.0, const juce::String& maker = "Test Maker")
    {
        const auto description = makeFakeDescription (FakeKind::gain, gain, maker);
        engine.knownPlugins.addType (description);
        return description;
    }

    /** Inserts a known plug-in at the end of a target's chain; its slot. */
    PluginSlot* insert (int target, const juce::PluginDescription& description)
    {
        juce::String error;
        EXPECT_TRUE (engine.chains().insertPlugin (target, description, -1, error)) << error;
        auto* chain = engine.mixer().getChain (target);
        return chain->getSlot (chain->getNumSlots() - 1);
    }

    juce::String xmlOf (const juce::ValueTree& tree) const
    {
        const auto xml = tree.createXml();
        return xml != nullptr ? xml->toString() : juce::String();
    }

    /** The Channel element of channel c in a session tree. */
    static juce::ValueTree channelOf (const juce::ValueTree& session, int c)
    {
        for (const auto& child : session)
            if (child.hasType (sessionids::Channel) && (int) child[sessionids::index] == c)
                return child;

        return {};
    }

    AudioEngine engine;
};

} // namespace tarvik::test
