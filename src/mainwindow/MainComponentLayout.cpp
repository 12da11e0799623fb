// Layout and painting of the main component.
#include "mainwindow/MainComponent.h"

#include "ui/Theme.h"

namespace tarvik
{

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::window);
}

void MainComponent::resized()
{
    MainLayout::Shown shown;
    shown.modeBand = modeBand.isVisible();
    shown.banner = banner.isVisible();
    shown.learnPanel = learnPanel != nullptr;
    const auto layout = MainLayout::compute (getWidth(), getHeight(), shown);

    topBar.setBounds (layout.topBar);
    const auto sceneArea = topBar.getSceneArea().translated (topBar.getX(), topBar.getY());
    sceneBar.setBounds (sceneArea);
    sceneBar.setVisible (sceneArea.getWidth() >= 300);

    modeBand.setBounds (layout.modeBand);
    banner.setBounds (layout.banner);
    volunteerView.setBounds (layout.volunteer);
    homeScreen.setBounds (layout.home);

    if (learnPanel != nullptr)
        learnPanel->setBounds (layout.learnPanel);

    masterPanel.setBounds (layout.master);
    headerRow.setBounds (layout.headerRow);
    userKeysBar.setBounds (layout.userKeys);
    stripViewport.setBounds (layout.viewport);
    openAudioSettingsButton.setBounds (layout.openAudioSettings);

    stripContainer.setSize (juce::jmax (1, stripViewport.getWidth()), juce::jmax (1, stripViewport.getHeight()));
}

void MainComponent::mouseDown (const juce::MouseEvent&)
{
}

} // namespace tarvik
