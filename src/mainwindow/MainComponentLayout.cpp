// Layout and painting of the main component.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "ui/Theme.h"
#include "views/StripDrawing.h"

namespace tarvik
{

void MainComponent::resized()
{
    MainLayout::Shown shown;
    shown.modeBand = modeBand.isVisible();
    shown.banner = banner.isVisible();
    shown.learnPanel = windowSettings().getLearnPanel() != nullptr;
    const auto layout = MainLayout::compute (getWidth(), getHeight(), shown);

    topBar.setBounds (layout.topBar);
    const auto sceneArea = topBar.getSceneArea().translated (topBar.getX(), topBar.getY());
    sceneBar.setBounds (sceneArea);
    sceneBar.setVisible (sceneArea.getWidth() >= 300);

    modeBand.setBounds (layout.modeBand);
    banner.setBounds (layout.banner);
    volunteerView.setBounds (layout.volunteer);
    homeScreen.setBounds (layout.home);

    if (auto* learnPanel = windowSettings().getLearnPanel())
        learnPanel->setBounds (layout.learnPanel);

    masterPanel.setBounds (layout.master);
    headerRow.setBounds (layout.headerRow);
    userKeysBar.setBounds (layout.userKeys);
    stripArea.setAreas (layout);

    headerRow.layOut();
    stripArea.layoutStrips();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::window);
    // Under the strip area, drawn here so that its hairline and shadow fall
    // on the window's own pixels.
    drawPanel (g, stripArea.getPanelBounds().toFloat(), 16.0f, Theme::panel, false);
}

} // namespace tarvik
