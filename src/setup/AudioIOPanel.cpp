// The "Audio I/O setup" page around the patch grid: tabs, buttons, status
// line, meter dots and layout. Message thread only.
#include "setup/AudioIOPanel.h"

#include "engine/AudioEngine.h"
#include "setup/AudioIOGrid.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"

namespace tarvik
{

namespace
{
constexpr int topBand = 52, bandGap = 6, margin = 16, gridMargin = 12;
constexpr float decay = 0.8f, silentBelow = 0.001f, moveThreshold = 0.002f;

const juce::String& middleDot()
{
    static const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    return dot;
}

juce::Colour faintWhite()
{
    return orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 13);
}
} // namespace

AudioIOPanel::AudioIOPanel (AudioEngine& e, int initialTab) : engine (e)
{
    grid = std::make_unique<Grid> (engine);
    rowHeaders = std::make_unique<Pane> (*grid, Pane::names);
    columnHeaders = std::make_unique<Pane> (*grid, Pane::columnHeader);
    corner = std::make_unique<Pane> (*grid, Pane::cornerRole);
    port = std::make_unique<Port>();

    for (auto* button : { &inputsButton, &outputsButton, &doneButton, &addMonoButton, &addStereoButton,
                          &addSeveralButton, &removeButton, &resetButton })
        addAndMakeVisible (button);

    inputsButton.setComponentID ("inputs");
    outputsButton.setComponentID ("outputs");
    doneButton.setComponentID ("done");
    addMonoButton.setComponentID ("addMono");
    addStereoButton.setComponentID ("addStereo");
    addSeveralButton.setComponentID ("addSeveral");
    removeButton.setComponentID ("remove");
    resetButton.setComponentID ("reset");
    resetButton.setTooltip (resetTooltip);
    inputsButton.setClickingTogglesState (false);
    outputsButton.setClickingTogglesState (false);

    statusLabel.setComponentID ("status");
    statusLabel.setColour (juce::Label::textColourId, Theme::textDim);
    statusLabel.setFont (orvelui::skinFont (0, 11.5f));
    statusLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (statusLabel);

    port->setViewedComponent (grid.get(), false);
    port->setScrollBarsShown (true, true);
    addAndMakeVisible (*port);
    addAndMakeVisible (*rowHeaders);
    addAndMakeVisible (*columnHeaders);
    addAndMakeVisible (*corner);

    inputsButton.onClick = [this] { setTab (0); };
    outputsButton.onClick = [this] { setTab (1); };
    doneButton.onClick = [this] {
        if (onDone)
            onDone();
    };
    addMonoButton.onClick = [this] { addPressed (false); };
    addStereoButton.onClick = [this] { addPressed (true); };
    addSeveralButton.onClick = [this] {
        if (onAddSeveral)
            onAddSeveral();
    };
    removeButton.onClick = [this] { removeSelected(); };
    resetButton.onClick = [this] { resetOneToOne(); };

    grid->onChanged = [this] {
        if (onChanged)
            onChanged();
    };
    grid->onSelectionChanged = [this] { updateButtons(); };
    grid->onStereoClicked = [this] (int channel) {
        if (onMakeStereo)
            onMakeStereo (channel);
    };
    grid->onNotice = [this] (const juce::String& text) { showMessage (text); };
    grid->onRepaintPanes = [this] { repaintPanes(); };
    port->onVisibleAreaChanged = [this] (const juce::Rectangle<int>& area) {
        grid->scrollX = area.getX();
        grid->scrollY = area.getY();
        rowHeaders->repaint();
        columnHeaders->repaint();
    };
    rowHeaders->onWheel = [this] (const juce::MouseWheelDetails& wheel) { scrollByWheel (wheel); };

    setTab (initialTab);
    setSize (defaultWidth, defaultHeight);
    startTimer (timerMs);
}

AudioIOPanel::~AudioIOPanel()
{
    stopTimer();
    port->setViewedComponent (nullptr, false);
}

void AudioIOPanel::setTab (int newTab)
{
    tab = juce::jlimit (0, 1, newTab);
    grid->outputs = tab == 1;
    grid->selection.clear();
    addMonoButton.setButtonText (tab == 1 ? "+ Add mix (mono)" : "+ Add mono");
    addStereoButton.setButtonText (tab == 1 ? "+ Add mix (stereo)" : "+ Add stereo");
    addSeveralButton.setVisible (tab == 0);
    refresh();
    resized();
    repaint();
}

void AudioIOPanel::refresh()
{
    grid->selection.clear();
    grid->rebuildRows();
    grid->repaint();
    repaintPanes();
    updateButtons();
}

void AudioIOPanel::updateButtons()
{
    const auto& selection = grid->selection;
    const auto n = selection.size();
    juce::String text;

    if (tab == 0)
        text = n == 0 ? "Remove"
             : n == 1 ? "Remove " + engine.channels[selection[0]]->name
                      : "Remove " + juce::String (n) + " channels";
    else
        text = n == 0 ? "Remove mix"
             : n == 1 ? "Remove " + engine.buses[selection[0]]->name
                      : "Remove " + juce::String (n) + " mixes";

    removeButton.setButtonText (text);
    removeButton.setEnabled (n > 0);
    inputsButton.setToggleState (tab == 0, juce::dontSendNotification);
    outputsButton.setToggleState (tab == 1, juce::dontSendNotification);
    showStatusLine();
}

void AudioIOPanel::showStatusLine()
{
    // A fresh status line takes the place of any grid message.
    messageTime = 0;
    int shown = 0;
    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
        if (! engine.channels[c]->hidden.load())
            ++shown;

    const auto& dot = middleDot();
    juce::String text;
    text << shown << (shown == 1 ? " channel   " : " channels   ") << dot << "   " << engine.numInputs.load()
         << " in  /  " << engine.numOutputs.load() << " out   " << dot << "   "
         << juce::String (engine.sampleRate.load() / 1000.0, 1) << " kHz";

    statusLabel.setColour (juce::Label::textColourId, Theme::textDim);
    statusLabel.setText (text, juce::dontSendNotification);
}

void AudioIOPanel::showMessage (const juce::String& text)
{
    statusLabel.setColour (juce::Label::textColourId, Theme::warn);
    statusLabel.setText (text, juce::dontSendNotification);
    // 0 means "no message", so a clock that reads 0 still marks one.
    messageTime = juce::jmax ((juce::uint32) 1, clock());
}

void AudioIOPanel::addPressed (bool stereo)
{
    if (tab == 1)
    {
        if (onAddMix)
            onAddMix (stereo);
    }
    else if (onAddChannel)
    {
        onAddChannel (stereo);
    }
}

void AudioIOPanel::removeSelected()
{
    auto& selection = grid->selection;

    if (selection.isEmpty())
        return;

    if (tab == 1)
    {
        const auto chosen = selection;

        for (int i = chosen.size(); --i >= 0;)
            if (onRemoveMix)
                onRemoveMix (chosen[i]);

        grid->selection.clear();
        grid->selectionEdited();
        updateButtons();
        return;
    }

    if (onRemoveChannels)
        onRemoveChannels (selection);
}

void AudioIOPanel::resetOneToOne()
{
    if (tab == 1)
    {
        if (onResetOutputs)
            onResetOutputs();

        return;
    }

    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        engine.channels[c]->input.store (-1);
        engine.channels[c]->noInput.store (false);
    }

    grid->refreshOwners();
    grid->repaint();
    repaintPanes();

    if (onChanged)
        onChanged();
}

std::optional<juce::Rectangle<int>> AudioIOPanel::pollLevels()
{
    if (tab != 0)
        return std::nullopt;

    bool moved = false;
    const auto inUse = juce::jlimit (0, engine::numChannels, engine.channelsInUse.load());

    for (int c = 0; c < inUse; ++c)
    {
        const auto& channel = *engine.channels[c];
        auto level = juce::jmax (grid->levels[c] * decay, channel.peakLeft.load(), channel.peakRight.load());

        if (level < silentBelow)
            level = 0.0f;

        if (std::abs (level - grid->levels[c]) > moveThreshold)
            moved = true;

        grid->levels[c] = level;
    }

    if (! moved)
        return std::nullopt;

    const juce::Rectangle<int> area (meterX, 0, meterWidth, rowHeaders->getHeight());
    rowHeaders->repaint (area);
    return area;
}

void AudioIOPanel::timerCallback()
{
    if (messageTime != 0 && clock() - messageTime > (juce::uint32) messageMs)
        showStatusLine();

    pollLevels();
}

void AudioIOPanel::repaintPanes()
{
    rowHeaders->repaint();
    columnHeaders->repaint();
    corner->repaint();
}

void AudioIOPanel::scrollByWheel (const juce::MouseWheelDetails& wheel)
{
    const auto step = juce::roundToInt (wheel.deltaY * wheelStep);
    const auto maxY = juce::jmax (0, grid->getHeight() - port->getViewHeight());
    const auto y = juce::jlimit (0, maxY, port->getViewPositionY() - step);
    port->setViewPosition (port->getViewPositionX(), y);
}

void AudioIOPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto c = juce::jmax (w - 2 * margin, 0);

    const auto topHeight = juce::jmax (juce::jmin (h, topBand) - 22, 0);
    const auto inputsWidth = juce::jlimit (0, 90, c - 190);
    const auto inputsX = margin + juce::jmin (c, 190);
    inputsButton.setBounds (inputsX, 11, inputsWidth, topHeight);
    const auto outputsX = inputsButton.getRight() + 4;
    const auto doneWidth = juce::jmin (80, c);
    const auto doneX = margin + c - doneWidth;
    outputsButton.setBounds (outputsX, 11, juce::jlimit (0, 90, doneX - outputsX), topHeight);
    doneButton.setBounds (doneX, 11, doneWidth, topHeight);
    const auto statusX = outputsButton.getRight() + 12;
    statusLabel.setBounds (statusX, 11, juce::jmax (0, doneX - 12 - statusX), topHeight);

    const auto band = juce::jlimit (0, 56, h - topBand);
    layOutBottomButtons (h - band, band, c);

    const auto areaX = gridMargin, areaY = topBand + bandGap;
    const auto areaW = juce::jmax (0, w - 2 * gridMargin);
    const auto areaH = juce::jmax (0, h - topBand - band - gridMargin);
    const auto namesW = juce::jmin (tab == 1 ? Grid::outputsNamesWidth : Grid::inputsNamesWidth, areaW);
    const auto headerH = juce::jmin (Grid::headerHeight, areaH);
    const auto bar = port->getScrollBarThickness();

    corner->setBounds (areaX, areaY, namesW, headerH);
    columnHeaders->setBounds (areaX + namesW, areaY, juce::jmax (0, areaW - namesW - bar), headerH);
    rowHeaders->setBounds (areaX, areaY + headerH, namesW, juce::jmax (0, areaH - headerH - bar));
    port->setBounds (areaX + namesW, areaY + headerH, areaW - namesW, areaH - headerH);

    grid->scrollX = port->getViewPositionX();
    grid->scrollY = port->getViewPositionY();
}

void AudioIOPanel::layOutBottomButtons (int bandTop, int band, int c)
{
    const auto y = bandTop + 13;
    const auto height = juce::jmax (band - 26, 0);
    const auto outputs = tab == 1;
    auto right = margin + c;

    const auto place = [&] (juce::Button& button, int width)
    {
        const auto fitted = juce::jlimit (0, width, right - margin);
        button.setBounds (right - fitted, y, fitted, height);
        right -= fitted + 8;
    };

    place (resetButton, 130);
    place (removeButton, 150);

    if (addSeveralButton.isVisible())
        place (addSeveralButton, 110);

    place (addStereoButton, outputs ? 140 : 110);
    place (addMonoButton, outputs ? 130 : 100);
}

void AudioIOPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (Theme::panel);
    g.setColour (Theme::window);
    g.fillRect (0, 0, w, juce::jmin (h, topBand));

    g.setColour (faintWhite());
    g.fillRect (0, topBand, w, 1);
    g.fillRect (0, h - 57, w, 1);

    g.setColour (Theme::text);
    g.setFont (orvelui::skinFont (2, 16.0f));
    g.drawText ("Audio I/O setup", 20, 0, 200, topBand, juce::Justification::centredLeft, true);

    g.setColour (Theme::textDim);
    g.setFont (orvelui::skinFont (0, 11.5f));
    const auto hint = tab == 1
                          ? "Click a box to patch it. Main and the mixes (bottom) only use outputs no channel uses."
                          : "Click a box to patch it. Main and the mixes (bottom) only take inputs no channel uses.";
    g.drawFittedText (hint, 20, h - 56, juce::jmax (addMonoButton.getX() - 32, 120), 56,
                      juce::Justification::centredLeft, 3);
}

} // namespace tarvik
