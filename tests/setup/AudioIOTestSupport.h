#pragma once

#include "setup/AudioIOGrid.h"
#include "setup/AudioIOPanel.h"
#include "setup/WizardTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik::test
{

using Grid = AudioIOPanel::Grid;

/** An engine prepared as "--demo" leaves it (no device, 48 kHz), its
    channels named "Ch1", "Ch2"..., the kit and look and feel as the program
    has them (the wizard tests' set-up), and the page made on demand. */
class AudioIOTest : public WizardTest
{
protected:
    void TearDown() override
    {
        panel.reset();
        WizardTest::TearDown();
    }

    /** inputs and outputs as a device would give them, channels in use. */
    void prepare (int inputs, int outputs, int channels)
    {
        engine.prepare (48000.0, 256, inputs, outputs);
        engine.mixer().setChannelCount (channels);

        for (int c = 0; c < engine::numChannels; ++c)
            engine.channels[c]->name = "Ch" + juce::String (c + 1);
    }

    AudioIOPanel& make (int tab)
    {
        panel = std::make_unique<AudioIOPanel> (engine, tab);
        return *panel;
    }

    Grid& grid() { return panel->getGrid(); }

    /** Uses bus b as a mix on outputs left and right. */
    EngineBus& useBus (int b, const juce::String& name, bool stereo, int left, int right)
    {
        auto& bus = *engine.buses[b];
        bus.inUse = true;
        bus.name = name;
        bus.stereo = stereo;
        bus.outLeft = left;
        bus.outRight = right;
        return bus;
    }

    /** The top of the row of that kind and index, in grid coordinates; -1 when none. */
    int rowTop (int kind, int index)
    {
        int y = 0;

        for (const auto& row : grid().getRows())
        {
            if (row.kind == kind && (kind == Grid::mainRow || row.index == index))
                return y;

            y += Grid::heightOf (row);
        }

        return -1;
    }

    /** A mouse press on the real component at (x, y) in its coordinates. */
    static void press (juce::Component& component, int x, int y, juce::ModifierKeys mods = {})
    {
        const juce::Point<float> at ((float) x, (float) y);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, &component, &component, now, at, now, 1, false);
        component.mouseDown (event);
    }

    /** A press on the cell of a row at a column. */
    void pressCell (int kind, int index, int column)
    {
        const auto top = rowTop (kind, index);
        ASSERT_GE (top, 0);
        press (grid(), column * Grid::columnWidth + 10, top + 10);
    }

    /** A press in the names column of a row at x, with modifiers. */
    void pressName (int kind, int index, int x, juce::ModifierKeys mods = {})
    {
        const auto top = rowTop (kind, index);
        ASSERT_GE (top, 0);
        press (panel->getRowHeaders(), x, top + 10 - grid().scrollY, mods);
    }

    juce::TextButton& button (const juce::String& id)
    {
        auto* found = dynamic_cast<juce::TextButton*> (panel->findChildWithID (id));
        jassert (found != nullptr);
        return *found;
    }

    EngineChannel& channel (int c) { return *engine.channels[c]; }

    std::unique_ptr<AudioIOPanel> panel;
};

} // namespace tarvik::test
