// Tap tempo and fixed tempo for delay plug-ins, and the search for the
// parameter a tempo key drives.
#include "engine/userkeys/UserKeys.h"

#include "engine/AudioEngine.h"
#include "engine/userkeys/TempoSets.h"
#include "plugins/PluginControlDispatch.h"

#include <cmath>

namespace tarvik
{

namespace
{
constexpr double minBpm = 40.0;
constexpr double maxBpm = 240.0;
constexpr double tapSeriesGapMs = 2000.0; // a longer pause starts a new series
constexpr size_t tapsKept = 5;            // the tempo follows the last five taps
} // namespace

UserKeys::UserKeys() = default;
UserKeys::~UserKeys() = default;

int UserKeys::getNumTempoSetsPending() const noexcept
{
    return tempoSets != nullptr ? tempoSets->getNumPending() : 0;
}

void UserKeys::tap (AudioEngine& engine, int index, double timeMs)
{
    auto& times = keys[index].tapTimes;

    if (! times.empty() && timeMs - times.back() > tapSeriesGapMs)
        times.clear();

    times.push_back (timeMs);

    while (times.size() > tapsKept)
        times.erase (times.begin());

    if (times.size() >= 2)
    {
        const auto bpm = 60000.0 / ((times.back() - times.front()) / (double) (times.size() - 1));

        if (bpm >= minBpm && bpm <= maxBpm)
        {
            setTempo (engine, index, std::round (bpm * 10.0) / 10.0);
            return;
        }
    }

    changed();
}

int UserKeys::setTempo (AudioEngine& engine, int index, double bpm)
{
    auto& key = keys[clampKey (index)];
    // NaN fails both comparisons of jlimit; it must not reach a plug-in.
    key.bpm = std::isfinite (bpm) ? juce::jlimit (minBpm, maxBpm, bpm) : key.bpm;
    int count = 0;

    for (const auto& t : key.tempoTargets)
    {
        auto* slot = engine.mixer().findSlotByUid (t.uid, nullptr, nullptr);

        if (slot == nullptr || slot->processor == nullptr || t.param < 0)
            continue;

        const auto value = t.ms ? 60000.0 / key.bpm * t.note : key.bpm;

        // A plug-in in a sandbox is set by its child on a pool thread: the
        // window never waits on a child for a tap.
        if (auto* sandboxed = dynamic_cast<sandbox::SandboxedPlugin*> (slot->processor.get()))
        {
            if (auto set = sandboxed->makeControlSetTo())
            {
                if (tempoSets == nullptr)
                    tempoSets = std::make_unique<TempoSets>();

                tempoSets->send (sandboxed, t.param, value, t.ms, std::move (set));
                ++count;
            }

            continue;
        }

        // The text is not used.
        juce::String text;

        if (setPluginControlTo (*slot->processor, t.param, value, t.ms, text))
            ++count;
    }

    changed();
    return count;
}

//==============================================================================
int findTempoParameter (juce::AudioProcessor& processor, juce::String& name, bool& isMs)
{
    int best = 0, result = -1;

    for (const auto& control : getPluginControls (processor))
    {
        if (control.steps == 2)
            continue;

        const auto n = control.name.toLowerCase();
        const auto t = control.text.toLowerCase();
        const bool isTempo = n.contains ("bpm") || n.contains ("tempo");
        int score = isTempo ? 5 : 0;

        if ((n.contains ("time") || n.contains ("delay")) && score < 4)
            score = 4;

        if (n.contains ("feedback") || n.contains ("mix") || n.contains ("level") || n.contains ("gain") || n.contains ("width"))
        {
            score = 0;
        }
        else
        {
            const bool unitMatches = isTempo ? t.contains ("bpm")
                                             : (t.contains ("ms") || t.endsWith (" s") || t.endsWith ("sec"));

            if (score > 0 && unitMatches)
                ++score;

            if (score > 0 && t.contains ("/") && ! t.contains ("ms"))
                score = 0;
        }

        if (score > best)
        {
            best = score;
            result = control.index;
            name = control.name;
            isMs = ! isTempo;
        }
    }

    return result;
}

} // namespace tarvik
