#include "views/LevelLaws.h"

#include "engine/AudioEngine.h"
#include "engine/mixer/EngineChannel.h"

#include <array>
#include <cmath>

namespace tarvik
{
namespace
{
    struct LawPoint
    {
        double key, value;
    };

    using Law = std::array<LawPoint, 6>;

    constexpr Law meterLaw { { { -60.0, 0.0 }, { -40.0, 0.2 }, { -20.0, 0.45 }, { -10.0, 0.65 }, { -3.0, 0.88 }, { 0.0, 1.0 } } };
    constexpr Law faderLaw { { { 0.0, -60.0 }, { 0.18, -40.0 }, { 0.4, -20.0 }, { 0.58, -10.0 }, { 0.78, 0.0 }, { 1.0, 10.0 } } };
    constexpr Law inverseFaderLaw { { { -60.0, 0.0 }, { -40.0, 0.18 }, { -20.0, 0.4 }, { -10.0, 0.58 }, { 0.0, 0.78 }, { 10.0, 1.0 } } };

    // Linear between neighbouring points; the first point whose key is at or
    // above x ends the segment. Outside the table the end values hold.
    double lookUp (const Law& law, double x)
    {
        if (x <= law.front().key)
            return law.front().value;

        for (size_t i = 1; i < law.size(); ++i)
        {
            if (law[i].key >= x)
            {
                const auto& a = law[i - 1];
                const auto& b = law[i];
                return a.value + (x - a.key) / (b.key - a.key) * (b.value - a.value);
            }
        }

        return law.back().value;
    }

    const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);
    const juce::String silenceText = minusSign + juce::String::charToString ((juce::juce_wchar) 0x221e);

    constexpr double faderMinDb = -60.0;
    constexpr double faderMaxDb = 10.0;
} // namespace

float meterPosition (float dB)
{
    return (float) lookUp (meterLaw, (double) dB);
}

double faderPositionToDb (double position)
{
    return lookUp (faderLaw, position);
}

double faderDbToPosition (double dB)
{
    return lookUp (inverseFaderLaw, dB);
}

juce::String dbText (float dB)
{
    if (dB <= silenceDb)
        return silenceText;

    const juce::String magnitude (std::abs ((double) dB), 1);

    if (dB < -0.049f)
        return minusSign + magnitude;

    if (dB > 0.049f)
        return "+" + magnitude;

    return magnitude;
}

juce::String panText (float pan)
{
    const auto n = juce::roundToInt (pan * 100.0f);

    if (n == 0)
        return "C";

    return n < 0 ? "L" + juce::String (-n) : "R" + juce::String (n);
}

bool parseDbText (const juce::String& text, float& dB)
{
    auto t = text.trim().toLowerCase().replace (minusSign, "-").replace ("db", "").trim();

    if (t.isEmpty())
        return false;

    if (t.contains ("inf") || t == "off" || t == "-")
    {
        dB = (float) faderMinDb;
        return true;
    }

    if (! t.containsOnly ("+-0123456789.,"))
        return false;

    dB = t.replaceCharacter (',', '.').getFloatValue();
    return true;
}

bool parsePanText (const juce::String& text, float& pan)
{
    auto t = text.trim().toUpperCase().replace (minusSign, "-");

    if (t.isEmpty())
        return false;

    if (t == "C" || t == "0")
    {
        pan = 0.0f;
        return true;
    }

    auto sign = 1.0f;

    if (t.startsWithChar ('L'))
    {
        t = t.substring (1);
        sign = -1.0f;
    }
    else if (t.startsWithChar ('R'))
    {
        t = t.substring (1);
    }

    if (! t.containsOnly ("+-0123456789."))
        return false;

    pan = juce::jlimit (-1.0f, 1.0f, t.getFloatValue() * sign / 100.0f);
    return true;
}

void setupFaderRange (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    juce::NormalisableRange<double> range (
        faderMinDb, faderMaxDb,
        [] (double, double, double position) { return faderPositionToDb (position); },
        [] (double, double, double value) { return faderDbToPosition (value); },
        [] (double start, double end, double value) { return juce::jlimit (start, end, std::round (value * 10.0) / 10.0); });

    slider.setNormalisableRange (range);
    slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    // Its value reads as its level label does, in a help card too.
    slider.textFromValueFunction = [] (double dB) { return dbText ((float) dB); };
}

juce::String outputLabel (const AudioEngine& engine, int left, int right, bool stereo)
{
    if (left < 0)
        return "No output";

    const auto a = juce::String (engine.deviceLabels().getPhysicalOutputNumber (left));

    if (! stereo || right < 0)
        return "Out " + a;

    const auto b = juce::String (engine.deviceLabels().getPhysicalOutputNumber (right));
    return "Out " + a + (right == left + 1 ? "-" : "/") + b;
}

int chainLatencySamples (const EngineChannel& channel)
{
    return channel.chain.getLatency();
}

} // namespace tarvik
