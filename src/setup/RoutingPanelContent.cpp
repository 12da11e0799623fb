// The routing window's table: channel rows and output rows of chips, kept
// current from one routing snapshot per refresh, and the menu of an output.
#include "setup/RoutingPanel.h"

#include "engine/AudioEngine.h"
#include "routing/EngineRouting.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "views/MixerActions.h"

namespace tarvik
{

namespace
{
constexpr int headingWidth = 120, headingHeight = 24;
constexpr int rowTop = 30, chipTop = 34;
constexpr int nameLeft = 40;
constexpr int outputNumberOffset = 32, outputChipOffset = 152, dividerOffset = 16;
constexpr int extraHeight = 42;
constexpr float headingTracking = 0.14f;

void showMenuAsync (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> callback)
{
    menu.showMenuAsync (options, [callback] (int result) {
        if (callback != nullptr)
            callback (result);
    });
}

/** The lowest output other than skip that carries the source now, or -1. */
int otherOutputOf (const std::vector<OutputAssignment>& assignments, int skip, int outputs, const OutputSource& source)
{
    auto found = -1;

    for (const auto& assignment : assignments)
        if (assignment.output != skip && juce::isPositiveAndBelow (assignment.output, outputs)
            && assignment.source == source && (found < 0 || assignment.output < found))
            found = assignment.output;

    return found;
}

juce::String nowOnText (const AudioEngine& engine, int output)
{
    return output < 0 ? juce::String() : "   " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  now on Out "
                                             + juce::String (engine.deviceLabels().getPhysicalOutputNumber (output));
}
} // namespace

RoutingPanel::Content::Content (AudioEngine& e, MixerActions& a, std::function<void()> changed)
    : onChanged (std::move (changed)), showMenu (showMenuAsync), engine (e), actions (a)
{
}

int RoutingPanel::Content::outputRows() const
{
    const auto outputs = engine.numOutputs.load();
    return outputs > 0 ? juce::jmin (outputs, routing::maxDeviceChannels) : noDeviceOutputs;
}

juce::String RoutingPanel::Content::layoutKey() const
{
    const auto inUse = juce::jlimit (0, juce::jmin (routing::numChannels, engine.channels.size()), engine.channelsInUse.load());
    juce::String key;
    key.preallocateBytes ((size_t) inUse + 8);

    for (int i = 0; i < inUse; ++i)
        key << (engine.channels.getUnchecked (i)->hidden.load() ? "a" : "-");

    return key + "|" + juce::String (outputRows());
}

void RoutingPanel::Content::buildChips()
{
    rows.clear();
    const auto key = layoutKey();
    const auto inUse = key.indexOfChar ('|');

    for (int i = 0; i < inUse; ++i)
        if (key[i] != 'a')
            rows.push_back (i);

    inputChips.clear();
    destinationChips.clear();
    outputChips.clear();

    for (const auto channel : rows)
    {
        auto* input = inputChips.add (new Chip());
        input->onClick = [this, channel, input] { actions.showChannelInputMenu (channel, input); };
        addAndMakeVisible (input);

        auto* destination = destinationChips.add (new Chip());
        destination->onClick = [this, channel, destination] { actions.showChannelOutputMenu (channel, destination); };
        addAndMakeVisible (destination);
        chipsMade += 2;
    }

    const auto outputs = outputRows();

    for (int output = 0; output < outputs; ++output)
    {
        auto* chip = outputChips.add (new Chip());
        chip->onClick = [this, output, chip] { showOutputMenu (output, chip); };
        addAndMakeVisible (chip);
        ++chipsMade;
    }

    builtKey = key;
    paintedNames.assign (rows.size(), {});
    setSize (getWidth(), juce::jmax ((int) rows.size(), outputs) * rowHeight + extraHeight);
    resized();
    repaint(); // the rows moved: every name and output number
    rebuild();
}

juce::String RoutingPanel::Content::inputText (int channel, int input) const
{
    auto text = "In " + juce::String (engine.deviceLabels().getPhysicalInputNumber (input));

    if (engine.channels.getUnchecked (channel)->stereo.load())
        text << "-" << engine.deviceLabels().getPhysicalInputNumber (input + 1);

    return text;
}

juce::String RoutingPanel::Content::nameColumnText (int channel) const
{
    const auto& record = *engine.channels.getUnchecked (channel);
    return juce::String::toHexString ((juce::int64) record.colour) + "|" + (record.stereo.load() ? "s|" : "m|")
         + record.name;
}

juce::String RoutingPanel::Content::destinationText (int channel) const
{
    const auto& record = *engine.channels.getUnchecked (channel);
    juce::StringArray parts;

    if (record.toMain.load())
    {
        const auto group = record.group.load();

        if (engine.mixer().isGroupBus (group))
        {
            const auto name = engine.buses.getUnchecked (group)->name;
            parts.add ((name.isNotEmpty() ? name : "Bus " + juce::String (group + 1)) + " (group)");
        }
        else
        {
            parts.add ("Main L/R");
        }
    }

    const auto direct = record.directOut.load();

    if (direct >= 0)
    {
        const auto width = record.outWidth.load();
        auto text = "Out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (direct));

        if (width == 2 || (width == 0 && record.stereo.load()))
            text << "-" << engine.deviceLabels().getPhysicalOutputNumber (direct + 1);

        parts.add (text);
    }

    return parts.joinIntoString (" + ");
}

void RoutingPanel::Content::rebuild()
{
    if (layoutKey() != builtKey)
    {
        buildChips();
        return;
    }

    for (size_t n = 0; n < rows.size(); ++n)
    {
        const auto channel = rows[n];
        const auto& record = *engine.channels.getUnchecked (channel);

        // A rename, a new colour or a pair made elsewhere: only that row's
        // name column is painted again.
        if (auto painted = nameColumnText (channel); paintedNames[n] != painted)
        {
            paintedNames[n] = std::move (painted);
            repaint (0, (int) n * rowHeight + rowTop, columnInput(), rowHeight);
        }

        if (record.noInput.load())
            inputChips.getUnchecked ((int) n)->setState ("No input", true, false);
        else
            inputChips.getUnchecked ((int) n)->setState (inputText (channel, engine.mixer().channelInputIndex (channel)), false, false);

        const auto destination = destinationText (channel);

        if (destination.isEmpty())
            destinationChips.getUnchecked ((int) n)->setState ("Nowhere (not heard)", true, false);
        else
            destinationChips.getUnchecked ((int) n)->setState (destination, false, false);
    }

    // One snapshot answers every output: asking the engine per output would
    // copy the whole routing each time.
    const auto state = captureRoutingState (engine);
    const auto assignments = getOutputAssignments (state);
    std::vector<juce::StringArray> carried ((size_t) outputChips.size());

    for (const auto& assignment : assignments)
        if (juce::isPositiveAndBelow (assignment.output, outputChips.size()))
            carried[(size_t) assignment.output].add (describeOutputSource (state, assignment.source));

    for (int i = 0; i < outputChips.size(); ++i)
    {
        const auto& texts = carried[(size_t) i];
        auto* chip = outputChips.getUnchecked (i);

        if (texts.isEmpty())
            chip->setState ("Nothing", false, true);
        else if (texts.size() == 1)
            chip->setState (texts[0], false, false);
        else
            chip->setState (texts.joinIntoString (" + ") + twoOnOneSuffix, true, false);
    }
}

juce::String RoutingPanel::Content::findOtherOutput (int output, const OutputSource& source) const
{
    const auto state = captureRoutingState (engine);
    return nowOnText (engine, otherOutputOf (getOutputAssignments (state), output, outputRows(), source));
}

void RoutingPanel::Content::showOutputMenu (int output, juce::Component* chip)
{
    const auto state = captureRoutingState (engine);
    const auto choices = listSourceChoices (state, output);
    const auto assignments = getOutputAssignments (state);
    const auto outputs = outputRows();

    std::vector<OutputSource> current;

    for (const auto& assignment : assignments)
        if (assignment.output == output)
            current.push_back (assignment.source);

    const auto isCurrent = [&current] (const OutputSource& source) {
        return std::find (current.begin(), current.end(), source) != current.end();
    };

    juce::PopupMenu menu, buses, channels;
    menu.addSectionHeader ("Out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (output)) + " carries");

    for (size_t i = 0; i < choices.size(); ++i)
    {
        const auto& choice = choices[i];
        const auto id = (int) i + 1;

        if (choice.kind == OutputSource::nothing)
        {
            menu.addItem (id, "Nothing", true, current.empty());
            continue;
        }

        auto text = describeOutputSource (state, choice) + nowOnText (engine, otherOutputOf (assignments, output, outputs, choice));

        if (choice.kind == OutputSource::mainMix)
        {
            menu.addItem (id, text, true, isCurrent (choice));
        }
        else if (choice.kind == OutputSource::bus)
        {
            buses.addItem (id, text, true, isCurrent (choice));
        }
        else if (choice.kind == OutputSource::directOut)
        {
            if (juce::isPositiveAndBelow (choice.index, routing::numChannels)
                && state.channels[(size_t) choice.index].outputStereo())
                text << "  (pair)";

            channels.addItem (id, text, true, isCurrent (choice));
        }
    }

    if (buses.getNumItems() > 0)
        menu.addSubMenu (busesMenuTitle, buses);
    else
        menu.addItem (noBusesItem, noBusesText, false, false);

    menu.addSubMenu (channelsMenuTitle, channels);

    auto options = juce::PopupMenu::Options();

    if (chip != nullptr)
        options = options.withTargetComponent (chip);

    // The answer may come after the window closed or the routing moved on:
    // it is checked against the choices the menu showed, not against a new list.
    juce::Component::SafePointer<Content> self (this);
    showMenu (std::move (menu), options, [self, output, choices] (int id) {
        if (auto* content = self.getComponent())
            content->applyOutputChoice (output, choices, id);
    });
}

void RoutingPanel::Content::applyOutputChoice (int output, const std::vector<OutputSource>& choices, int id)
{
    if (id < 1 || id > (int) choices.size())
        return;

    setOutputSource (engine, output, choices[(size_t) id - 1]);
    rebuild();

    if (onChanged != nullptr)
        onChanged();
}

int RoutingPanel::Content::columnInput() const noexcept
{
    return (tableWidth - 40) * 44 / 100 + 40;
}

int RoutingPanel::Content::columnDestination() const noexcept
{
    return (tableWidth - 40) * 64 / 100 + 40;
}

void RoutingPanel::Content::resized()
{
    const auto w = getWidth();
    tableWidth = (w - 32) * 52 / 100;
    const auto x1 = columnInput();
    const auto x2 = columnDestination();

    for (int n = 0; n < inputChips.size(); ++n)
    {
        const auto y = n * rowHeight + chipTop;
        inputChips.getUnchecked (n)->setBounds (x1, y, juce::jmax (0, x2 - x1 - 8), chipHeight);
        destinationChips.getUnchecked (n)->setBounds (x2, y, juce::jmax (0, tableWidth - x2), chipHeight);
    }

    for (int i = 0; i < outputChips.size(); ++i)
        outputChips.getUnchecked (i)->setBounds (tableWidth + outputChipOffset, i * rowHeight + chipTop,
                                                 juce::jmax (0, w - tableWidth - outputChipOffset), chipHeight);
}

void RoutingPanel::Content::paint (juce::Graphics& g)
{
    const auto t = tableWidth;
    const auto x1 = columnInput();
    const auto x2 = columnDestination();

    g.setColour (Theme::textMuted);
    const auto headingFont = orvelui::skinFont (1, 10.0f);
    const auto heading = [&] (const char* text, int x) {
        orvelui::drawTrackedText (g, text, juce::Rectangle<int> (x, 0, headingWidth, headingHeight).toFloat(), headingFont,
                                  headingTracking, juce::Justification::bottomLeft);
    };
    heading ("NAME", nameLeft);
    heading ("INPUT", x1);
    heading ("GOES TO", x2);
    heading ("OUTPUT", t + outputNumberOffset);
    heading ("CARRIES", t + outputChipOffset);

    const auto numberFont = orvelui::skinFont (1, 11.0f);
    const auto nameFont = orvelui::skinFont (0, 13.5f);

    for (size_t n = 0; n < rows.size(); ++n)
    {
        const auto channel = rows[n];
        const auto& record = *engine.channels.getUnchecked (channel);
        const auto y = (int) n * rowHeight + rowTop;

        g.setColour (juce::Colour (record.colour));
        g.fillRoundedRectangle (2.0f, (float) y + 9.0f, 5.0f, 20.0f, 2.0f);

        g.setColour (Theme::textMuted);
        g.setFont (numberFont);
        g.drawText (juce::String (channel + 1), 10, y, 26, rowHeight, juce::Justification::centredLeft, false);

        g.setColour (Theme::text);
        g.setFont (nameFont);
        g.drawFittedText (record.stereo.load() ? record.name + "  (stereo)" : record.name, nameLeft, y,
                          juce::jmax (0, x1 - 48), rowHeight, juce::Justification::centredLeft, 1, 0.8f);
    }

    g.setFont (nameFont);
    g.setColour (Theme::text);

    for (int i = 0; i < outputChips.size(); ++i)
        g.drawText ("Out " + juce::String (engine.deviceLabels().getPhysicalOutputNumber (i)), t + outputNumberOffset,
                    i * rowHeight + rowTop, 60, rowHeight, juce::Justification::centredLeft, false);

    g.setColour (Theme::outline);
    g.fillRect (t + dividerOffset, 6, 1, juce::jmax (0, getHeight() - 12));
}

} // namespace tarvik
