// The plug-in search rebuilds its whole list on every keystroke: 2000 known
// plug-ins from 40 makers, 10 recently used and 50 chain presets, for the
// empty query and queries of one, two and three words. Goal: at most 5 ms
// per rebuild (median of the repetitions).

#include "plugins/PluginSearch.h"
#include "ui/UiKit.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numTypes = 2000;
constexpr int numMakers = 40;
constexpr int numPresets = 50;
constexpr int numRecents = 10;

const char* const words[] = { "Comp", "EQ", "Verb", "Gate", "Delay", "Stereo", "Vintage", "Bus", "Vocal", "Drum",
                              "Limiter", "Chorus", "Deesser", "Channel", "Tape", "Opto", "Plate", "Room" };
const char* const categories[] = { "Fx|Dynamics", "Fx|EQ", "Fx|Reverb", "Fx|Delay", "Fx", "Effect", "Fx|Modulation|Stereo" };

juce::String word (int i) { return words[(size_t) i % std::size (words)]; }

tarvik::PluginSearch& panelFor (const char* query)
{
    static std::unique_ptr<tarvik::PluginSearch> panel;

    if (panel == nullptr)
    {
        juce::Array<juce::PluginDescription> types, recents;

        for (int i = 0; i < numTypes; ++i)
        {
            juce::PluginDescription d;
            d.name = word (i) + " " + word (i / 7 + 3) + " " + juce::String (i);
            d.descriptiveName = word (i / 3) + " processor";
            d.manufacturerName = i % 10 == 0 ? juce::String ("Orvel Audio") : "Maker " + juce::String (i % numMakers);
            d.category = categories[(size_t) i % std::size (categories)];
            d.pluginFormatName = "VST3";
            d.fileOrIdentifier = "/usr/lib/vst3/" + d.name + ".vst3";
            d.uniqueId = d.deprecatedUid = i;
            types.add (d);

            if (i % (numTypes / numRecents) == 0)
                recents.add (d);
        }

        tarvik::sortPluginsMakerFirst (types);
        std::vector<tarvik::chainpresets::Preset> presets;

        for (int i = 0; i < numPresets; ++i)
        {
            tarvik::chainpresets::Preset p;
            p.name = word (i) + " chain " + juce::String (i);
            p.from = "Channel " + juce::String (i);
            p.pluginNames = { types[i * 3].name, types[i * 5].name };
            p.numPlugins = p.pluginNames.size();
            presets.push_back (p);
        }

        panel = std::make_unique<tarvik::PluginSearch> ("Insert on Vocals", std::move (types), std::move (recents), std::move (presets));
    }

    panel->getSearchField().setText (query, false);
    return *panel;
}

void rebuild (benchmark::State& state, const char* query)
{
    auto& panel = panelFor (query);

    for (auto _ : state)
        panel.rebuild();

    state.counters["rows"] = (double) panel.getRows().size();
}

BENCHMARK_CAPTURE (rebuild, emptyQuery, "")->Unit (benchmark::kMillisecond)->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (rebuild, oneWord, "comp")->Unit (benchmark::kMillisecond)->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (rebuild, twoWords, "comp stereo")->Unit (benchmark::kMillisecond)->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK_CAPTURE (rebuild, threeWords, "comp stereo dyn")->Unit (benchmark::kMillisecond)->Repetitions (9)->ReportAggregatesOnly (true);
} // namespace
