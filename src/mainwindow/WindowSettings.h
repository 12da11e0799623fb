#pragma once

#include "privacy/PrivacyAppInfo.h"
#include "ui/LearnPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik
{

class AudioEngine;
class OpenWindows;
class TopBar;

/** The window's settings: the learn panel (WindowSettings.cpp, its lessons
    in WindowSettingsLessons.cpp), the skin, the audio settings dialog and
    the privacy settings card.

    Owns the open learn panel (a child of the window, which places it); the
    dialog and the card are kept by the open windows' owner. Calls the
    engine's device manager, the settings, the top bar's Learn dot and the
    window itself (to lay it out and repaint it, and to centre its dialogs);
    the strips through refreshStrips. Owned by the main component, which
    outlives it with all of those. Message thread only; the learn panel's
    posted close does nothing once it is gone. */
class WindowSettings
{
public:
    /** window: the main component, which shows the learn panel and lays it out. */
    WindowSettings (AudioEngine& engine, juce::PropertySet& settings, OpenWindows& openWindows, TopBar& topBar,
                    juce::Component& window, std::function<void()> refreshStrips);
    ~WindowSettings();

    /** Opens the learn panel as a column at the right (storing this version
        under "learn.seen" and clearing the top bar's Learn dot) or closes it;
        asking for the state in place does nothing. */
    void showLearn (bool open);
    /** The learn panel's lessons for this version, in the order they show. */
    static std::vector<orvelui::Lesson> buildLessons();
    /** The panel's close cross: closes it on the next turn of the message
        loop; nothing when the window or the panel is gone by then. */
    void closeLearnLater();
    /** The open learn panel, or null. */
    orvelui::LearnPanel* getLearnPanel() const noexcept { return learnPanel.get(); }

    /** Switches the program to skin 0..4 (clamped) while the default look and
        feel is the kit's, stores the kit's skin under "skin" in any case,
        then refreshes, lays out and repaints the window. */
    void changeSkin (int index);

    /** Opens the modal "Audio settings" dialog on the engine's device
        manager with every device channel on; returns at once. */
    void showAudioSettings();
    static constexpr const char* audioSettingsTitle = "Audio settings";
    static constexpr int audioSettingsWidth = 560, audioSettingsHeight = 520;
    static constexpr int maxDeviceChannels = 128;

    /** This product's name, id and features line for the consent cards. */
    static orvel::privacy::PrivacyAppInfo privacyAppInfo();
    /** The privacy settings card over the window (the "Privacy" command). */
    void showPrivacyPanel();

private:
    AudioEngine& engine;
    juce::PropertySet& settings;
    OpenWindows& openWindows;
    TopBar& topBar;
    juce::Component& window;
    std::function<void()> refreshStrips;
    std::unique_ptr<orvelui::LearnPanel> learnPanel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WindowSettings)
    JUCE_DECLARE_NON_COPYABLE (WindowSettings)
};

} // namespace tarvik
