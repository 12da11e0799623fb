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
    shown.modeBand = views().modeBand.isVisible();
    shown.banner = views().banner.isVisible();
    shown.learnPanel = windowSettings().getLearnPanel() != nullptr;
    const auto layout = MainLayout::compute (getWidth(), getHeight(), shown);

    views().topBar.setBounds (layout.topBar);
    const auto sceneArea = views().topBar.getSceneArea().translated (views().topBar.getX(), views().topBar.getY());
    views().sceneBar.setBounds (sceneArea);
    views().sceneBar.setVisible (sceneArea.getWidth() >= 300);

    views().modeBand.setBounds (layout.modeBand);
    views().banner.setBounds (layout.banner);
    views().volunteerView.setBounds (layout.volunteer);
    views().homeScreen.setBounds (layout.home);

    if (auto* learnPanel = windowSettings().getLearnPanel())
        learnPanel->setBounds (layout.learnPanel);

    views().masterPanel.setBounds (layout.master);
    views().headerRow.setBounds (layout.headerRow);
    views().userKeysBar.setBounds (layout.userKeys);
    views().stripArea.setAreas (layout);

    views().headerRow.layOut();
    views().stripArea.layoutStrips();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::window);
    // Under the strip area, drawn here so that its hairline and shadow fall
    // on the window's own pixels.
    drawPanel (g, views().stripArea.getPanelBounds().toFloat(), 16.0f, Theme::panel, false);
}

} // namespace tarvik
