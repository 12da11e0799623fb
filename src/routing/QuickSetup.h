#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvik
{

class AudioEngine;

/** One channel of a quick-setup line-up. */
struct TemplateChannel
{
    juce::String name;
    bool stereo = false; // takes two inputs as a pair
};

/** A typical line-up the wizard offers: channels one per line (a line ending
    in "(stereo)" is a stereo channel) and the mixes it needs. */
struct QuickSetupTemplate
{
    juce::String name;
    juce::String description;
    juce::String channels;
    int wedges = 0;
    int inEars = 0;
    bool livestream = false;
};

/** What the wizard asks for, filled from its controls. */
struct QuickSetupPlan
{
    std::vector<TemplateChannel> channels;
    int mainFirstOutput = 0; // 0-based output of Main L; Main R on the next
    int wedges = 0;
    int inEars = 0;
    bool livestream = false;
    int channelCount = 0;    // 0: as many as the interface has inputs
};

/** One mix bus of a plan, with its 0-based outputs (-1 when none was free). */
struct PlannedBus
{
    juce::String name;
    bool stereo = false;
    bool preFader = true;
    int outLeft = -1;
    int outRight = -1;
};

/** One channel of the laid-out session. */
struct QuickSetupChannel
{
    int channel = 0;
    juce::String name;
    juce::uint32 colour = 0;
    bool stereo = false; // pairs channel with channel + 1
};

/** Everything a plan makes of an empty session on an interface: the
    channel count to set, the named channels, Main's outputs (-1 when there
    are none), the buses to add in order with their outputs, and the notes
    for the user in the order they arise. A plain value. */
struct QuickSetupLayout
{
    int channelCount = 0;
    int strips = 0; // channels in use after the count is set
    std::vector<QuickSetupChannel> channels;
    int mainLeft = -1, mainRight = -1;
    std::vector<PlannedBus> buses;
    juce::StringArray notes;
};

/** The four templates; channelCount sizes the "Blank" list (at least 1, at
    most 128 channels). Pure. */
std::vector<QuickSetupTemplate> getQuickSetupTemplates (int channelCount);

/** The channels of a list: one per non-empty trimmed line; a line ending in
    "(stereo)" (any case) is a stereo channel without the marker; a line
    that is only the marker gives nothing. */
std::vector<TemplateChannel> parseTemplateChannels (const juce::String& text);

/** The inputs a list needs: 1 per mono and 2 per stereo channel. */
int countTemplateInputs (const std::vector<TemplateChannel>& channels);

/** Where Main L/R plays on an interface of outputCount outputs: the plan's
    pair when it exists, else outputs 0 and 1; both on 0 with one output;
    -1 and -1 with none. */
void quickSetupMainOutputs (const QuickSetupPlan& plan, int outputCount, int& left, int& right);

/** The plan's mix buses on the outputs Main leaves free: in-ears (stereo,
    pre-fader) on even pairs first, then wedges (mono, pre-fader) on single
    outputs, then the livestream (stereo, post-fader); listed wedges, in-ears,
    livestream and cut to 8. */
std::vector<PlannedBus> planQuickSetupBuses (const QuickSetupPlan& plan, int outputCount);

/** Lays the plan out on an interface of numInputs inputs and numOutputs
    outputs, as applying it to a freshly reset session does: channels that do
    not fit, stereo channels without a partner, channels without an input,
    buses without outputs and buses beyond the 8 become notes. Never fails. */
QuickSetupLayout layOutQuickSetup (const QuickSetupPlan& plan, int numInputs, int numOutputs);

/** The notes for a stereo channel left mono and for a bus that was not made. */
juce::String stereoLeftMonoNote (const juce::String& channelName);
juce::String busNotMadeNote (const juce::String& busName);

/** Turns the engine into the plan's show: the session is reset (channels,
    buses, scenes and user keys go), then the plan is laid out on the
    engine's interface and applied. Returns the notes for the user, empty
    when everything fitted. Message thread; the audio thread keeps running
    and picks the new set-up up at its next block. */
juce::StringArray applyQuickSetup (AudioEngine& engine, const QuickSetupPlan& plan);

} // namespace tarvik
