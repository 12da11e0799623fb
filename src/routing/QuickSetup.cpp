/*
 * Turns a quick-setup plan into a plain layout without touching the engine. The template text is
 * parsed into channels, the channels go on consecutive strips, and the mixes get outputs that Main
 * leaves free. Both the public bus list and the full layout use one planner, which assigns outputs
 * before the cut to 8, so the layout can still name the buses that were dropped. Whatever doesn't
 * fit ends up as a note instead of an error.
 */
#include "routing/QuickSetup.h"

#include "routing/RoutingState.h"
#include "routing/StripColours.h"

namespace tarvik
{
namespace
{
// Equal to routing::numBuses; it cuts the list and is also the number printed in the note for a
// bus that wasn't made.
constexpr int maxBuses = 8;

// Past 128 mixes of a kind every output is taken already, so more would only
// lengthen the loops a wild count asks for.
constexpr int maxMixesPerKind = routing::maxDeviceChannels;

/** The plan's buses in list order before the cut to 8. */
std::vector<PlannedBus> allPlannedBuses (const QuickSetupPlan& plan, int outputCount)
{
    int mainLeft = -1, mainRight = -1;
    quickSetupMainOutputs (plan, outputCount, mainLeft, mainRight);

    // Exactly Main's real outputs are reserved, so no mix lands on them.
    OutputMap map (outputCount);
    // With one output both sides are 0 and the second mark changes nothing; with none both are -1,
    // which the map ignores.
    map.mark (mainLeft);
    map.mark (mainRight);

    // Kept apart because outputs are handed out in another order than the buses are listed.
    // In-ears choose first, since single wedges would break up the even pairs. With 8 outputs,
    // Main on 0 and 1, two in-ears and two wedges, the in-ears get 2-3 and 4-5, the wedges 6 and
    // 7, and a livestream gets none.
    std::vector<PlannedBus> inEars, wedges, stream;

    for (int i = 1; i <= juce::jmin (plan.inEars, maxMixesPerKind); ++i)
    {
        // A mix without a free pair is still planned, with -1 on both sides. Main on 1 and 2
        // spoils pairs 0-1 and 2-3, so the first in-ear then starts at 4.
        const auto pair = map.takeFirstFreePair();
        inEars.push_back ({ "In-ear " + juce::String (i), true, true, pair, pair < 0 ? -1 : pair + 1 });
    }

    // Wedges can fill gaps no pair could use, such as output 0 when Main sits on 1 and 2.
    for (int i = 1; i <= juce::jmin (plan.wedges, maxMixesPerKind); ++i)
        wedges.push_back ({ "Wedge " + juce::String (i), false, true, map.takeFirstFree(), -1 });

    if (plan.livestream)
    {
        const auto pair = map.takeFirstFreePair();
        stream.push_back ({ "Livestream", true, false, pair, pair < 0 ? -1 : pair + 1 });
    }

    // This order decides what survives the cut: 5 wedges, 4 in-ears and a livestream make 10, so
    // In-ear 4 and Livestream go.
    auto list = wedges;
    list.insert (list.end(), inEars.begin(), inEars.end());
    list.insert (list.end(), stream.begin(), stream.end());
    return list;
}
} // namespace

juce::String stereoLeftMonoNote (const juce::String& channelName)
{
    return "\"" + channelName + "\" is mono: there was no second channel left for it.";
}

juce::String busNotMadeNote (const juce::String& busName)
{
    return busName + " wasn't made: Orvel Rack has " + juce::String (maxBuses) + " buses.";
}

std::vector<QuickSetupTemplate> getQuickSetupTemplates (int channelCount)
{
    juce::StringArray blank;
    const auto blankCount = juce::jlimit (1, routing::numChannels, channelCount);

    for (int i = 1; i <= blankCount; ++i)
        blank.add ("Input " + juce::String (i));

    // The values after each channel text are wedges, in-ears and livestream, in the field order of
    // QuickSetupTemplate.
    return {
        { "Worship band", "Vocals, keys, band, drums and playback",
          "Lead Vox\nBV 1\nBV 2\nBV 3\nPastor\nKeys (stereo)\nBass\nE. Guitar\nA. Guitar\nKick\nSnare\n"
          "Overheads (stereo)\nPlayback (stereo)",
          2, 2, true },
        { "Service & speech", "Pastor, lectern, handhelds, choir and playback",
          "Pastor\nLectern\nHandheld 1\nHandheld 2\nChoir (stereo)\nPlayback (stereo)", 1, 0, true },
        { "Small band", "A vocalist with a four-piece band",
          "Lead Vox\nBV\nKeys (stereo)\nBass\nGuitar\nDrums (stereo)", 2, 1, false },
        { "Blank", "One channel per input, named later", blank.joinIntoString ("\n"), 0, 0, false },
    };
}

std::vector<TemplateChannel> parseTemplateChannels (const juce::String& text)
{
    static const juce::String marker ("(stereo)");
    juce::StringArray lines;
    lines.addLines (text);

    std::vector<TemplateChannel> channels;

    for (auto line : lines)
    {
        line = line.trim();

        if (line.isEmpty())
            continue;

        // Tested after the trim, so trailing spaces can't hide the marker: "Keys (Stereo)  "
        // becomes a stereo channel named "Keys".
        const auto stereo = line.endsWithIgnoreCase (marker);

        if (stereo)
            line = line.dropLastCharacters (marker.length()).trim();

        // Checked a second time because removing the marker can leave nothing.
        if (line.isNotEmpty())
            channels.push_back ({ line, stereo });
    }

    return channels;
}

int countTemplateInputs (const std::vector<TemplateChannel>& channels)
{
    int inputs = 0;

    for (const auto& channel : channels)
        inputs += channel.stereo ? 2 : 1;

    return inputs;
}

void quickSetupMainOutputs (const QuickSetupPlan& plan, int outputCount, int& left, int& right)
{
    if (outputCount >= 2)
    {
        // With 8 outputs a first output of 6 gives 6 and 7, while 7 falls back to 0 and 1 because
        // its right side would be 8.
        left = fitsInside (plan.mainFirstOutput, true, outputCount) ? plan.mainFirstOutput : 0;
        right = left + 1;
    }
    else
    {
        left = right = outputCount == 1 ? 0 : -1;
    }
}

std::vector<PlannedBus> planQuickSetupBuses (const QuickSetupPlan& plan, int outputCount)
{
    auto list = allPlannedBuses (plan, outputCount);

    // The guard matters: resize on a shorter list would append empty buses.
    if (list.size() > (size_t) maxBuses)
        list.resize ((size_t) maxBuses);

    return list;
}

QuickSetupLayout layOutQuickSetup (const QuickSetupPlan& plan, int numInputs, int numOutputs)
{
    QuickSetupLayout layout;
    const auto inputs = juce::jlimit (0, routing::maxDeviceChannels, numInputs);
    const auto outputs = juce::jlimit (0, routing::maxDeviceChannels, numOutputs);

    layout.channelCount = juce::jlimit (0, routing::numChannels, plan.channelCount);
    // The same rule as RoutingState::setChannelCount; the two have to agree, or channels would be
    // laid out on strips that aren't in use.
    layout.strips = layout.channelCount > 0 ? layout.channelCount : inputs;

    juce::StringArray withoutInput;
    // The next free strip; a pair moves it on by two.
    int k = 0;

    for (const auto& channel : plan.channels)
    {
        if (k >= layout.strips)
        {
            layout.notes.add ("\"" + channel.name + "\" and the channels after it didn't fit: Orvel Rack is set to "
                              + juce::String (layout.strips)
                              + " channels. Choose more channels in Quick setup or with the channels button.");
            // One note speaks for all the remaining channels, so they are not checked for inputs
            // either.
            break;
        }

        QuickSetupChannel made { k, channel.name, templateChannelColour (channel.name, k), false };

        // A strip listens to the input with its own index. With 8 inputs a mono channel on strip 7
        // has one, but a stereo channel there would also need input 8.
        if (k + (channel.stereo ? 1 : 0) >= inputs)
            withoutInput.add (channel.name);

        // After the reset every channel is mono, so pairing fails only for want of a next strip.
        if (channel.stereo && k + 1 < layout.strips)
        {
            made.stereo = true;
            k += 2;
        }
        else
        {
            // On the last strip a stereo channel keeps its place as mono and uses one strip.
            if (channel.stereo)
                layout.notes.add (stereoLeftMonoNote (channel.name));

            k += 1;
        }

        layout.channels.push_back (made);
    }

    if (! withoutInput.isEmpty())
        layout.notes.add (withoutInput.joinIntoString (", ") + (withoutInput.size() == 1 ? " has" : " have")
                          + " no input yet: your interface has " + juce::String (inputs)
                          + " inputs. Click IN on the channel to choose one, or add inputs on the interface (for "
                            "Dante, in Dante Controller / Dante Virtual Soundcard).");

    quickSetupMainOutputs (plan, outputs, layout.mainLeft, layout.mainRight);

    // The uncut list, because the buses past the limit are needed by name below.
    const auto all = allPlannedBuses (plan, outputs);

    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& bus = all[i];

        if (i >= (size_t) maxBuses)
        {
            // Goes on instead of stopping, so each dropped bus gets its own note.
            layout.notes.add (busNotMadeNote (bus.name));
            continue;
        }

        layout.buses.push_back (bus);

        // The left side is enough to test: the planner sets a right side only beside a found left
        // one, and a wedge has -1 there anyway.
        if (bus.outLeft < 0)
            layout.notes.add (bus.name
                              + " has no output yet: there weren't enough outputs left. Click the bus name to choose "
                                "one.");
    }

    return layout;
}

} // namespace tarvik
