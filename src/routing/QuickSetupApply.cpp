// Applying a quick-setup plan to the engine: the one place where the
// templates reset a session (ARCHITECTURE.md allows this use of the engine).
#include "engine/AudioEngine.h"
#include "routing/QuickSetup.h"

namespace tarvik
{

juce::StringArray applyQuickSetup (AudioEngine& engine, const QuickSetupPlan& plan)
{
    JUCE_ASSERT_MESSAGE_THREAD

    engine.session().resetSession();
    engine.mixer().setChannelCount (plan.channelCount);

    const auto layout = layOutQuickSetup (plan, engine.numInputs.load(), engine.numOutputs.load());
    auto notes = layout.notes;

    for (const auto& made : layout.channels)
    {
        if (made.channel < 0 || made.channel >= engine.channels.size())
            continue;

        auto& channel = *engine.channels.getUnchecked (made.channel);
        channel.name = made.name;
        channel.colour = made.colour;

        // After the reset every channel is mono, so the engine pairs wherever
        // the layout found a next strip; a refusal all the same leaves it mono.
        juce::String error;

        if (made.stereo && ! engine.mixer().setChannelStereo (made.channel, true, error))
            notes.add (stereoLeftMonoNote (made.name));
    }

    engine.main.outLeft.store (layout.mainLeft);
    engine.main.outRight.store (layout.mainRight);

    for (size_t i = 0; i < layout.buses.size(); ++i)
    {
        const auto& planned = layout.buses[i];
        const auto bus = engine.mixer().addBus (planned.name, planned.stereo, planned.preFader);

        if (bus < 0)
        {
            for (auto j = i; j < layout.buses.size(); ++j)
                notes.add (busNotMadeNote (layout.buses[j].name));

            break;
        }

        engine.buses.getUnchecked (bus)->outLeft.store (planned.outLeft);
        engine.buses.getUnchecked (bus)->outRight.store (planned.outRight);
    }

    engine.mixer().updateLatencyCompensation();
    engine.sendChangeMessage();
    return notes;
}

} // namespace tarvik
