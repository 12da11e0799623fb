// The plug-ins a whole-session load held back, brought back by the slot jobs
// off the window's thread, with the banner telling how far they got once it
// takes longer than a moment.
#include "mainwindow/HeldBackLoads.h"

#include "engine/AudioEngine.h"
#include "engine/PluginSlotJobs.h"
#include "engine/session/SessionFile.h"
#include "mainwindow/RouteBanner.h"

#include <memory>
#include <vector>

namespace tarvik::heldbackloads
{
namespace
{
/** One round's loads and what came of them. */
struct Round
{
    int number = 0;
    int total = 0, finished = 0;
    bool starting = true;                 // the loads are still being handed out
    std::vector<juce::String> failures;   // per load, in the chains' order; empty when it loaded
    juce::Component::SafePointer<RouteBanner> banner;
    std::function<void()> afterEach;
    std::function<void (const juce::StringArray&)> ended;
};

// Only the latest round speaks in the banner.
int latestRound = 0;

juce::String progressText (const Round& round)
{
    return juce::String (round.finished) + " of " + juce::String (round.total) + " done";
}

void showProgress (const Round& round, bool onlyWhenShown)
{
    if (round.banner == nullptr || round.number != latestRound)
        return;

    // A banner closed or replaced meanwhile stays so.
    if (onlyWhenShown && (! round.banner->isVisible() || round.banner->getHeadline() != headline))
        return;

    round.banner->show (RouteBanner::neutral, headline, progressText (round), {}, 0);
}

void endWhenDone (const std::shared_ptr<Round>& round)
{
    if (round->starting || round->finished < round->total)
        return;

    if (round->banner != nullptr && round->number == latestRound && round->banner->getHeadline() == headline)
        round->banner->close();

    juce::StringArray lines;

    for (const auto& line : round->failures)
        if (line.isNotEmpty())
            lines.add (line);

    if (round->ended != nullptr)
        round->ended (lines);
}

/** The held-back slots of the targets, loaded; banner may be null. */
int loadHeld (AudioEngine& engine, PluginSlotJobs& slotJobs, RouteBanner* banner, const std::vector<int>& targets,
              const juce::String& comingBack, std::function<void()> afterEach,
              std::function<void (const juce::StringArray& failures)> ended)
{
    struct Held
    {
        int target = 0, index = 0;
        juce::String lineStart;
    };

    std::vector<Held> held;

    for (auto target : targets)
    {
        auto* chain = engine.mixer().getChain (target);

        for (int index = 0; chain != nullptr && index < chain->getNumSlots(); ++index)
            if (auto* slot = chain->getSlot (index); slot != nullptr && slot->processor == nullptr
                                                     && slot->message == session::heldBackMessage)
            {
                slot->message = comingBack;
                held.push_back ({ target, index, engine.mixer().getTargetName (target) + ": " + slot->description.name + " - " });
            }
    }

    auto round = std::make_shared<Round>();
    round->number = banner != nullptr ? ++latestRound : 0; // a round without the banner leaves it to the latest
    round->total = (int) held.size();
    round->failures.resize (held.size());
    round->banner = banner;
    round->afterEach = std::move (afterEach);
    round->ended = std::move (ended);

    for (size_t i = 0; i < held.size(); ++i)
        slotJobs.tryLoad (held[i].target, held[i].index,
                          [&engine, round, i, lineStart = held[i].lineStart] (bool ok, const juce::String& error)
                          {
                              ++round->finished;

                              if (ok)
                                  engine.chains().resolveKeySources(); // its key sources, as the load keys them
                              else
                                  round->failures[i] = lineStart + error;

                              if (round->afterEach != nullptr)
                                  round->afterEach();

                              showProgress (*round, true);
                              endWhenDone (round);
                          });

    round->starting = false;

    if (round->finished < round->total)
        juce::Timer::callAfterDelay (momentMs, [round]
        {
            if (round->finished < round->total)
                showProgress (*round, false);
        });

    endWhenDone (round);
    return (int) held.size();
}
} // namespace

int loadHeldBack (AudioEngine& engine, PluginSlotJobs& slotJobs, RouteBanner& banner, const juce::String& comingBack,
                  std::function<void()> afterEach, std::function<void (const juce::StringArray& failures)> ended)
{
    const auto all = allTargetIds();
    return loadHeld (engine, slotJobs, &banner, { all.begin(), all.end() }, comingBack, std::move (afterEach),
                     std::move (ended));
}

int loadHeldBackOn (AudioEngine& engine, PluginSlotJobs& slotJobs, int target, const juce::String& comingBack,
                    std::function<void()> afterEach, std::function<void (const juce::StringArray& failures)> ended)
{
    return loadHeld (engine, slotJobs, nullptr, { target }, comingBack, std::move (afterEach), std::move (ended));
}

} // namespace tarvik::heldbackloads
