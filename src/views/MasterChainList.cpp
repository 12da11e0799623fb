#include "views/MasterChainList.h"

#include "engine/AudioEngine.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "views/InsertSlotView.h"
#include "views/LevelLaws.h"

namespace tarvik::chainlist
{
namespace
{
    const juce::String arrow = juce::String::fromUTF8 ("  \xe2\x86\x92  ");
    const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
    constexpr int rowHeight = 21;
    constexpr double warnMs = 5.0;

    double msOf (int samples, double rate) { return samples * 1000.0 / juce::jmax (1.0, rate); }
}

ChainRow rowFor (const PluginSlot& slot, bool fxOff, double sampleRate)
{
    ChainRow row;
    row.name = slot.description.name;
    auto colour = isMakerPlugin (slot) ? Theme::green : Theme::textQuiet;
    const auto reason = slot.autoBypassReason.load();

    if (slot.processor == nullptr)
    {
        colour = Theme::danger;
        row.detail = "offline";
    }
    else if (slot.autoBypassed.load() && (reason == autoBypassSandboxFailed || reason == autoBypassSandboxHung))
    {
        colour = Theme::danger;
        row.detail = reason == autoBypassSandboxFailed ? "crashed" : "not responding";
    }
    else if (slot.autoBypassed.load())
    {
        colour = Theme::warn;
        row.detail = "auto-bypassed";
    }
    else if (slot.bypassed.load() || fxOff)
    {
        colour = orvelui::shown (0xff3a3d44);
        row.detail = "off";
    }
    else
    {
        row.detail = juce::String (juce::roundToInt (slot.load.load() * 100.0f)) + "%";
        const auto samples = slot.processor->getLatencySamples();

        if (samples >= 1)
            row.detail << "  " << juce::String (msOf (samples, sampleRate), 2) << " ms";
    }

    row.colour = colour.getARGB();
    return row;
}

std::vector<ChainRow> rowsFor (const EngineChannel& channel, double sampleRate)
{
    std::vector<ChainRow> rows;
    const auto fxOff = channel.chain.fxOff.load();

    for (int i = 0; i < channel.chain.getNumSlots(); ++i)
        if (const auto* slot = channel.chain.getSlot (i))
            rows.push_back (rowFor (*slot, fxOff, sampleRate));

    return rows;
}

juce::String routingLine (const AudioEngine& engine, const EngineChannel& channel)
{
    const auto stereo = channel.stereo.load();
    juce::String line;

    if (channel.noInput.load())
    {
        line = "No input";
    }
    else
    {
        const auto n = channel.input.load() < 0 ? channel.index : channel.input.load();
        line << "In " << engine.deviceLabels().getPhysicalInputNumber (n);

        if (stereo)
            line << "-" << engine.deviceLabels().getPhysicalInputNumber (n + 1);
    }

    juce::StringArray destinations;
    const auto out = channel.directOut.load();

    if (channel.toMain.load())
        destinations.add ("Main");

    if (out >= 0)
    {
        const auto width = channel.outWidth.load();
        auto text = "Out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (out));

        if (width == 2 || (width == 0 && stereo))
            text << "-" << engine.deviceLabels().getPhysicalOutputNumber (out + 1);

        destinations.add (text);
    }

    line << arrow << (destinations.isEmpty() ? juce::String ("nowhere") : destinations.joinIntoString (" + "));

    if (out >= 0)
    {
        line << dot << (channel.directOutPre.load() ? "before the fader" : "after the fader");

        if (! channel.toMain.load())
            line << dot << "not to Main";
    }

    return line;
}

bool routesAroundMain (const EngineChannel& channel)
{
    return channel.directOut.load() >= 0 && ! channel.toMain.load();
}

juce::String latencyText (int samples, double sampleRate)
{
    return juce::String (msOf (samples, sampleRate), 2) + " ms";
}

bool latencyWarns (int samples, double sampleRate)
{
    return msOf (samples, sampleRate) >= warnMs;
}

int rowsShown (int rows, int space)
{
    const auto fit = juce::jmax (0, space) / rowHeight;
    return rows <= fit ? rows : juce::jmax (0, fit - 1);
}

} // namespace tarvik::chainlist
