#include "setup/QuickSetupWizard.h"

#include "engine/AudioEngine.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{
namespace
{
using orvelui::skinFont;

constexpr int numSteps = 3;
constexpr int timerIntervalMs = 250;
constexpr int deviceChannels = 128; // every channel of a device up to 128, so no channel list shows

constexpr juce::uint32 templateOnDesign = 0xff3a2e12;

const juce::String separator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00b7) + "  ";
const juce::String arrow = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x2192) + "  ";
const juce::String noOutputLeft ("no output left");

struct StepText
{
    const char* name;
    const char* title;
    const char* subtitle;
};

const StepText stepTexts[numSteps] = {
    { "Interface", "Your audio interface",
      "Pick the interface Orvel Rack listens to and plays through. 48 kHz and 64 or 128 samples is a good start "
      "for live sound." },
    { "Channels", "Your channels",
      "Pick a starting point, then edit the list: one channel per line, in the order of your inputs. Add "
      "\"(stereo)\" to use two inputs." },
    { "Mixes", "Outputs and monitor mixes",
      "Choose where the main mix goes and how many monitor mixes you need. Orvel Rack assigns the outputs; you can "
      "change any of them later." },
};

const int channelCounts[] = { 8, 16, 24, 32, 48, 64, 96, 128 };

const char* const closingNote =
    "Building the mix replaces the current channels, buses and plugins. Wedges and in-ears get pre-fader sends, so "
    "your house fader moves don't change the band's monitors.";

juce::String matchItemText (int inputs)
{
    return "Match my interface (" + juce::String (inputs) + ")";
}

/** The id of a box less one when it is 2 or more, else fallback. */
int countFromId (const juce::ComboBox& box, int fallback)
{
    const auto id = box.getSelectedId();
    return id >= 2 ? id - 1 : fallback;
}

void addCountItems (juce::ComboBox& box, int most)
{
    box.addItem ("None", 1);

    for (int n = 1; n <= most; ++n)
        box.addItem (juce::String (n), n + 1);
}
} // namespace

QuickSetupWizard::QuickSetupWizard (AudioEngine& e) : engine (e)
{
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (
        engine.deviceManager, deviceChannels, deviceChannels, deviceChannels, deviceChannels,
        false, false, false, false);
    addChildComponent (*deviceSelector);

    const auto templates = getQuickSetupTemplates (activeInputs());

    for (size_t i = 0; i < templates.size(); ++i)
    {
        auto* button = templateButtons.add (new juce::TextButton (templates[i].name));
        button->setTooltip (templates[i].description);
        button->setClickingTogglesState (false);
        button->setColour (juce::TextButton::buttonOnColourId, orvelui::shown (templateOnDesign));
        button->setColour (juce::TextButton::textColourOnId, Theme::accentLight);
        button->onClick = [this, index = (int) i] { applyTemplate (index); };
        addChildComponent (button);
    }

    channelList.setMultiLine (true, false);
    channelList.setReturnKeyStartsNewLine (true);
    channelList.setFont (skinFont (0, 14.0f));
    channelList.setIndents (12, 10);
    channelList.setColour (juce::TextEditor::backgroundColourId, Theme::well);
    channelList.setColour (juce::TextEditor::outlineColourId, Theme::outline);
    channelList.setColour (juce::TextEditor::focusedOutlineColourId, Theme::accent.withAlpha ((juce::uint8) 0x99));
    channelList.setColour (juce::TextEditor::textColourId, Theme::text);
    channelList.onTextChange = [this] { describePlan(); };
    addChildComponent (channelList);

    channelCountBox.addItem (matchItemText (activeInputs()), 1);

    for (auto count : channelCounts)
        channelCountBox.addItem (juce::String (count) + " channels", count + 1);

    const auto requested = engine.channelCount.load();
    const auto requestedId = requested + 1;
    channelCountBox.setSelectedId (requested > 0 && channelCountBox.indexOfItemId (requestedId) >= 0 ? requestedId : 1,
                                   juce::dontSendNotification);
    channelCountBox.setTooltip ("How many channel strips Orvel Rack shows. Pick 64, 96 or 128 for a large Dante setup.");
    channelCountBox.onChange = [this] { describePlan(); };
    addChildComponent (channelCountBox);

    addCountItems (wedgesBox, 6);
    addCountItems (inEarsBox, 4);

    for (auto* box : { &mainBox, &wedgesBox, &inEarsBox })
    {
        box->onChange = [this] { describePlan(); };
        addChildComponent (*box);
    }

    livestreamToggle.onClick = [this] { describePlan(); };
    addChildComponent (livestreamToggle);

    backButton.onClick = [this] { showStep (step - 1); };
    nextButton.getProperties().set ("primary", true);
    nextButton.onClick = [this] { next(); };
    skipButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    for (auto* button : { &backButton, &nextButton, &skipButton })
        addAndMakeVisible (*button);

    applyTemplate (0);
    setSize (wizardWidth, wizardHeight);
    showStep (0);
    deviceLine = makeDeviceLine(); // drawn from the first paint, not a quarter second later
    startTimer (timerIntervalMs);
}

QuickSetupWizard::~QuickSetupWizard()
{
    stopTimer();
    deviceSelector.reset();
    templateButtons.clear();
}

//==============================================================================
int QuickSetupWizard::activeInputs() const
{
    return engine.numInputs.load();
}

int QuickSetupWizard::activeOutputs() const
{
    return engine.numOutputs.load();
}

int QuickSetupWizard::stripsChosen() const
{
    return countFromId (channelCountBox, activeInputs());
}

void QuickSetupWizard::applyTemplate (int index)
{
    const auto templates = getQuickSetupTemplates (stripsChosen());
    const auto chosen = juce::isPositiveAndBelow (index, (int) templates.size()) ? templates[(size_t) index]
                                                                                  : QuickSetupTemplate {};

    channelList.setText (chosen.channels, false);
    wedgesBox.setSelectedId (chosen.wedges + 1, juce::dontSendNotification);
    inEarsBox.setSelectedId (chosen.inEars + 1, juce::dontSendNotification);
    livestreamToggle.setToggleState (chosen.livestream, juce::dontSendNotification);

    for (int i = 0; i < templateButtons.size(); ++i)
        templateButtons.getUnchecked (i)->setToggleState (i == index, juce::dontSendNotification);

    describePlan();
}

void QuickSetupWizard::showStep (int newStep)
{
    step = juce::jlimit (0, numSteps - 1, newStep);

    deviceSelector->setVisible (step == 0);

    for (auto* button : templateButtons)
        button->setVisible (step == 1);

    channelList.setVisible (step == 1);
    channelCountBox.setVisible (step == 1);

    for (juce::Component* c : { (juce::Component*) &mainBox, (juce::Component*) &wedgesBox,
                                (juce::Component*) &inEarsBox, (juce::Component*) &livestreamToggle })
        c->setVisible (step == 2);

    // The device may have changed since the box was filled. The box shows a
    // renamed item's new text only when it is selected again (and until then
    // reports no selection).
    const auto countId = channelCountBox.getSelectedId();
    channelCountBox.changeItemText (1, matchItemText (activeInputs()));

    if (countId == 1)
        channelCountBox.setSelectedId (1, juce::dontSendNotification);

    if (step == 2)
    {
        const auto remembered = mainBox.getSelectedId();
        const auto outputs = activeOutputs();
        mainBox.clear (juce::dontSendNotification);

        for (int id = 1; id < outputs; id += 2)
            mainBox.addItem (engine.deviceLabels().getOutputLabel (id - 1, true), id);

        // Keep the user's pair only while the device still has it.
        mainBox.setSelectedId (remembered >= 2 && remembered <= outputs - 1 ? remembered : 1, juce::dontSendNotification);
    }

    backButton.setEnabled (step > 0);

    const juce::String nextText (step == numSteps - 1 ? "Build my mix" : "Next");

    if (nextButton.getButtonText() != nextText)
    {
        nextButton.setButtonText (nextText);
        nextButton.repaint();
    }

    describePlan();
    resized();
    repaint();
}

QuickSetupPlan QuickSetupWizard::makePlan() const
{
    QuickSetupPlan plan;
    plan.channels = parseTemplateChannels (channelList.getText());
    plan.mainFirstOutput = countFromId (mainBox, 0);
    plan.wedges = countFromId (wedgesBox, 0);
    plan.inEars = countFromId (inEarsBox, 0);
    plan.livestream = livestreamToggle.getToggleState();
    plan.channelCount = countFromId (channelCountBox, 0);
    return plan;
}

juce::String QuickSetupWizard::mainOutputText (const QuickSetupPlan& plan) const
{
    // Worded from where Main really goes: one output carries both sides, none leaves it silent.
    int left = -1, right = -1;
    quickSetupMainOutputs (plan, activeOutputs(), left, right);

    if (left < 0)
        return noOutputLeft;

    return engine.deviceLabels().getOutputLabel (left, right != left);
}

juce::String QuickSetupWizard::busLine (const PlannedBus& bus) const
{
    juce::String line = bus.name + (bus.stereo ? " (stereo" : " (mono") + (bus.preFader ? ", pre-fader)" : ", post-fader)")
                        + arrow;

    if (bus.outLeft < 0)
        return line + noOutputLeft;

    return line + engine.deviceLabels().getOutputLabel (bus.outLeft, bus.stereo);
}

void QuickSetupWizard::describePlan()
{
    const auto plan = makePlan();
    const auto needed = countTemplateInputs (plan.channels);
    const auto inputs = activeInputs();
    const auto strips = stripsChosen();

    juce::String ending (".");
    planShort = needed > strips || needed > inputs;

    if (planShort)
        ending = needed > strips ? ". Choose more channels to fit them all." : ". Some channels won't have an input yet.";

    planSummary = juce::String ((int) plan.channels.size()) + " channels using " + juce::String (needed) + " inputs"
                  + separator + "interface: " + juce::String (inputs) + " inputs" + ending;

    outputLines.clearQuick();
    outputLines.add ("Main L/R" + arrow + mainOutputText (plan));

    for (const auto& bus : planQuickSetupBuses (plan, activeOutputs()))
        outputLines.add (busLine (bus));

    repaint();
}

void QuickSetupWizard::next()
{
    if (step < numSteps - 1)
    {
        showStep (step + 1);
        return;
    }

    const auto notes = applyQuickSetup (engine, makePlan());
    juce::Component::SafePointer<QuickSetupWizard> self (this);

    if (onBuilt)
        onBuilt (notes);

    // The owner may have closed the dialog, and with it this wizard, in onBuilt.
    if (self != nullptr && onClose)
        onClose();
}

//==============================================================================
juce::String QuickSetupWizard::makeDeviceLine() const
{
    auto* device = engine.deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return "No interface open yet.";

    const auto rate = device->getCurrentSampleRate();
    const auto buffer = device->getCurrentBufferSizeSamples();

    return device->getName() + separator + juce::String (activeInputs()) + " inputs, " + juce::String (activeOutputs())
           + " outputs" + separator + juce::String (rate / 1000.0, 1) + " kHz, " + juce::String (buffer)
           + " samples (" + juce::String ((double) buffer * 1000.0 / juce::jmax (rate, 1.0), 1) + " ms per buffer)";
}

void QuickSetupWizard::timerCallback()
{
    auto line = makeDeviceLine();

    if (line != deviceLine)
    {
        deviceLine = std::move (line);
        repaint();
    }
}

//==============================================================================
void QuickSetupWizard::resized()
{
    auto area = getLocalBounds().reduced (28, 22);
    header = area.removeFromTop (juce::jmin (108, area.getHeight()));
    footer = area.removeFromBottom (juce::jmin (40, area.getHeight()));
    area.removeFromBottom (14);
    body = area;

    {
        auto row = footer;
        nextButton.setBounds (row.removeFromRight (150));
        row.removeFromRight (8);
        backButton.setBounds (row.removeFromRight (90));
        skipButton.setBounds (footer.withWidth (110));
    }

    if (step == 0)
    {
        deviceSelector->setBounds (body.withLeft (body.getX() - 20).withTrimmedBottom (40));
    }
    else if (step == 1)
    {
        auto rest = body;
        auto templateRow = rest.removeFromTop (36);
        const auto count = templateButtons.size();
        constexpr int gap = 8;

        if (count > 0)
        {
            const auto width = (templateRow.getWidth() - gap * (count - 1)) / count;

            for (auto* button : templateButtons)
            {
                button->setBounds (templateRow.removeFromLeft (width));
                templateRow.removeFromLeft (gap);
            }
        }

        rest.removeFromTop (12);
        const auto bottomRow = rest.removeFromBottom (36);
        channelCountBox.setBounds (bottomRow.getRight() - 230, bottomRow.getY() + 6, 230, 30);
        channelList.setBounds (rest);
    }
    else
    {
        const auto column = body.withWidth (juce::jmin (300, body.getWidth()));
        const auto boxWidth = juce::jlimit (0, 160, column.getWidth() - 140);
        auto y = column.getY();

        for (auto* box : { &mainBox, &wedgesBox, &inEarsBox })
        {
            box->setBounds (column.getX() + 140, y, boxWidth, 34);
            y += 34 + 14;
        }

        livestreamToggle.setBounds (column.getX(), y, column.getWidth(), 48);
    }
}

void QuickSetupWizard::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panel);
    paintStepRow (g);

    const auto& texts = stepTexts[step];
    auto titleArea = header.withTrimmedTop (20 + 16);
    g.setColour (Theme::text);
    g.setFont (skinFont (2, 22.0f));
    g.drawText (texts.title, titleArea.removeFromTop (30), juce::Justification::centredLeft, true);

    g.setColour (Theme::textDim);
    g.setFont (skinFont (0, 13.0f));
    g.drawFittedText (texts.subtitle, titleArea, juce::Justification::topLeft, 2);

    if (step == 0)
    {
        g.setColour (Theme::textDim);
        g.setFont (skinFont (0, 12.5f));
        g.drawFittedText (deviceLine, body.withTop (body.getBottom() - 30), juce::Justification::centredLeft, 1);
    }
    else if (step == 1)
    {
        g.setColour (planShort ? Theme::warn : Theme::textMuted);
        g.setFont (skinFont (0, 12.5f));
        g.drawFittedText (planSummary, body.withTop (body.getBottom() - 30).withTrimmedRight (240),
                          juce::Justification::centredLeft, 2);
    }
    else
    {
        const char* const labels[] = { "Main L/R output", "Wedges (mono)", "In-ear mixes (stereo)" };
        const juce::ComboBox* boxes[] = { &mainBox, &wedgesBox, &inEarsBox };
        g.setColour (Theme::textDim);
        g.setFont (skinFont (0, 13.0f));

        for (int i = 0; i < 3; ++i)
            g.drawText (labels[i], body.getX(), boxes[i]->getY(), 136, boxes[i]->getHeight(),
                        juce::Justification::centredLeft, true);

        paintOutputsPanel (g);
    }
}

void QuickSetupWizard::paintStepRow (juce::Graphics& g) const
{
    for (int i = 0; i < numSteps; ++i)
    {
        const auto x = header.getX() + i * 190;
        const auto y = header.getY();
        const auto current = i == step;
        const juce::Rectangle<float> circle ((float) x, (float) y + 1.0f, 18.0f, 18.0f);

        g.setColour (current ? Theme::accent : i < step ? Theme::accent.withAlpha ((juce::uint8) 0x59) : Theme::raised);
        g.fillEllipse (circle);

        g.setColour (current ? Theme::onAccent : Theme::textDim);
        g.setFont (skinFont (2, 11.0f));
        g.drawText (juce::String (i + 1), circle, juce::Justification::centred, false);

        g.setColour (current ? Theme::text : Theme::textMuted);
        g.setFont (current ? skinFont (2, 12.0f) : skinFont (0, 12.0f));
        g.drawText (stepTexts[i].name, x + 26, y, 190 - 26, 20, juce::Justification::centredLeft, true);
    }
}

void QuickSetupWizard::paintOutputsPanel (juce::Graphics& g) const
{
    const auto panel = body.withTrimmedLeft (juce::jmin (330, body.getWidth()));

    if (panel.isEmpty())
        return;

    g.setColour (Theme::well);
    g.fillRoundedRectangle (panel.toFloat(), 10.0f);

    auto inside = panel.reduced (16, 0).withTrimmedTop (14);
    g.setColour (Theme::textMuted);
    orvelui::drawTrackedText (g, "OUTPUTS", inside.removeFromTop (18).toFloat(), skinFont (1, 10.0f), 0.14f,
                              juce::Justification::centredLeft);
    inside.removeFromTop (6);

    g.setFont (skinFont (0, 13.0f));

    for (const auto& line : outputLines)
    {
        g.setColour (line.contains (noOutputLeft) ? Theme::warn : Theme::text);
        g.drawText (line, inside.removeFromTop (24), juce::Justification::centredLeft, true);
    }

    const juce::Rectangle<int> note (panel.getX() + 16, panel.getBottom() - 50, panel.getWidth() - 32, 44);
    g.setColour (Theme::textMuted);
    g.setFont (skinFont (0, 12.0f));
    g.drawFittedText (closingNote, note, juce::Justification::topLeft, 3);
}

} // namespace tarvik
