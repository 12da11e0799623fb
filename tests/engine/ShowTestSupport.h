#pragma once

#include "engine/AudioEngine.h"
#include "engine/kit/FakePlugins.h"

#include <gtest/gtest.h>

namespace tarvik::test
{

/** An engine without a device for the show controls (user keys, scenes):
    8 channels in use, buses 0 and 1 in use, fake plug-ins put in by hand. */
class ShowFixture : public testing::Test
{
protected:
    static constexpr int channelsInUse = 8;

    ShowFixture()
    {
        engine.channelCount = channelsInUse;
        engine.prepare (48000.0, 512, channelsInUse, 8);
        engine.buses[0]->inUse = true;
        engine.buses[1]->inUse = true;
    }

    /** Puts a new fake plug-in at the end of a target's chain; its slot. */
    PluginSlot& addPlugin (int target, FakeKind kind = FakeKind::gain, double number = 1.0)
    {
        auto* chain = engine.mixer().getChain (target);
        chain->insertSlot (makeFakeSlot (kind, number), -1);
        return *chain->getSlot (chain->getNumSlots() - 1);
    }

    EngineChannel& channel (int c) { return *engine.channels[c]; }

    AudioEngine engine;
};

} // namespace tarvik::test
