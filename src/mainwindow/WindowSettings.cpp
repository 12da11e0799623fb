// The learn panel, the skin change, the audio settings dialog and the
// privacy card: small window-level commands that the top bar, the home
// screen, the master panel and the main menu reach.
#include "mainwindow/WindowSettings.h"

#include "engine/AudioEngine.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/OpenWindows.h"
#include "privacy/Overlay.h"
#include "privacy/PrivacyScreens.h"
#include "telemetry/Session.h"
#include "ui/LookAndFeel.h"
#include "ui/Skins.h"
#include "ui/Theme.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tarvik
{

WindowSettings::WindowSettings (AudioEngine& engineToUse, juce::PropertySet& settingsToUse, OpenWindows& windows,
                                TopBar& bar, juce::Component& windowToUse, std::function<void()> refreshStripsToUse)
    : engine (engineToUse),
      settings (settingsToUse),
      openWindows (windows),
      topBar (bar),
      window (windowToUse),
      refreshStrips (std::move (refreshStripsToUse))
{
}

WindowSettings::~WindowSettings() = default;

void WindowSettings::showLearn (bool open)
{
    if (open == (learnPanel != nullptr))
        return;

    if (! open)
    {
        auto closing = std::move (learnPanel);
        closing.reset();
        window.resized();
        return;
    }

    learnPanel = std::make_unique<orvelui::LearnPanel> (MainComponent::productName, MainComponent::versionText,
                                                        buildLessons());
    learnPanel->onClose = [this] { closeLearnLater(); };
    window.addAndMakeVisible (*learnPanel);

    settings.setValue ("learn.seen", MainComponent::versionText);

    if (topBar.isLearnDotShown())
        topBar.setLearnDot (false);

    orvel::telemetry::Session::countFeature ("learn_open");
    window.resized();
}

void WindowSettings::closeLearnLater()
{
    // The cross calls this from inside the panel's own mouse handling, so the
    // panel goes on the next turn of the message loop, never under its caller.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<WindowSettings> (this)] {
        if (safe != nullptr && safe->learnPanel != nullptr)
            safe->showLearn (false);
    });
}

void WindowSettings::changeSkin (int index)
{
    if (auto* kit = dynamic_cast<orvelui::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
    {
        juce::Array<juce::Component*> topLevel;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            topLevel.add (desktop.getComponent (i));

        // A window not on the desktop yet gets its colours switched too.
        topLevel.addIfNotAlreadyThere (window.getTopLevelComponent());
        orvelui::applySkin (index, *kit, topLevel);
    }

    settings.setValue ("skin", orvelui::currentSkin());
    orvel::telemetry::Session::countFeature ("skin_change");

    refreshStrips();
    window.resized();
    window.repaint();
}

void WindowSettings::showAudioSettings()
{
    // Every channel of the device stays on: the engine routes them itself.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (engine.deviceManager,
                                                                         maxDeviceChannels, maxDeviceChannels,
                                                                         maxDeviceChannels, maxDeviceChannels,
                                                                         false, false, false, false);
    selector->setSize (audioSettingsWidth, audioSettingsHeight);
    orvel::telemetry::Session::countFeature ("page_audio_settings");

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (selector.release());
    options.dialogTitle = audioSettingsTitle;
    options.dialogBackgroundColour = Theme::panel;
    options.componentToCentreAround = &window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    openWindows.keep (options.launchAsync());
}

orvel::privacy::PrivacyAppInfo WindowSettings::privacyAppInfo()
{
    return { "Orvel Rack", "orvel-rack", "Features used: scenes, routing, plug-in search, presets, the phone remote" };
}

void WindowSettings::showPrivacyPanel()
{
    openWindows.keep (orvel::privacy::showPrivacySettings (window, privacyAppInfo(), {}));
}

} // namespace tarvik
