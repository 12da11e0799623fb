// The routing mode: the routing-mode button's text and the one-to-one line
// under the top bar, the button's menu, the confirmation before every
// channel is routed again, and the Routing window. The mode is read back
// from the engine's routing each time, so edits made anywhere show without a
// stored flag.
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/DialogSteps.h"
#include "mainwindow/OpenWindows.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "setup/RoutingPanel.h"
#include "telemetry/Session.h"
#include "ui/Theme.h"

namespace tarvik
{

namespace
{
constexpr const char* bandHiddenKey = "routing.bandHidden";
// Holds the last mode that was confirmed, "desk" or "mixer". The engine's live routing can differ
// from it after edits by hand.
constexpr const char* modeKey = "routing.mode";

// The ids start at 1 because a JUCE popup menu reports 0 when it is dismissed without a choice.
enum ModeMenuItem
{
    deskItem = 1,
    mixerItem = 2,
    routingWindowItem = 3,
    showBandItem = 4
};

juce::String modeButtonText (RoutingMode mode)
{
    // Each ends in two blanks and a down-pointing triangle.
    const juce::String arrow (juce::CharPointer_UTF8 ("  \xe2\x96\xbe"));

    // custom breaks out to the return below the switch, so the function has a result for every
    // value.
    switch (mode)
    {
        case RoutingMode::oneToOne: return juce::String (juce::CharPointer_UTF8 ("Plug-ins on a desk \xc2\xb7 1 to 1")) + arrow;
        case RoutingMode::mixed: return "Mix in Orvel Rack" + arrow;
        case RoutingMode::custom: break;
    }

    return "Routing: custom" + arrow;
}

/** The same for a header row with little room. */
juce::String modeButtonShortText (RoutingMode mode)
{
    const juce::String arrow (juce::CharPointer_UTF8 ("  \xe2\x96\xbe"));

    switch (mode)
    {
        case RoutingMode::oneToOne: return "1 to 1" + arrow;
        case RoutingMode::mixed: return "Mixed" + arrow;
        case RoutingMode::custom: break;
    }

    return "Custom" + arrow;
}
} // namespace

bool RoutingCommands::isDeskRoutingMode() const
{
    // Anything but "mixer" counts as desk, including a setting that was never written. This
    // answers from the saved choice, not from the current routing.
    return settings.getValue (modeKey, "desk") != "mixer";
}

void RoutingCommands::updateModeBand()
{
    const auto mode = engine.getRoutingMode();
    // The line under the top bar needs both 1 to 1 routing and no hidden flag. Leaving 1 to 1
    // takes it away without touching the flag, so it comes back with the mode.
    host.showModeLook ({ modeButtonText (mode), modeButtonShortText (mode),
                         mode == RoutingMode::oneToOne && ! platform::readSettingBool (settings, bandHiddenKey, false) });
}

void RoutingCommands::hideModeBand()
{
    // The flag is written first because updateModeBand reads it back from the settings.
    platform::writeSettingBool (settings, bandHiddenKey, true);
    updateModeBand();
}

void RoutingCommands::showRoutingModeMenu (juce::Component* anchor)
{
    const auto mode = engine.getRoutingMode();

    juce::PopupMenu menu;
    menu.addSectionHeader ("How are you using Orvel Rack?");
    // With custom routing neither this row nor the next is ticked.
    menu.addItem (deskItem, "Plug-ins on a desk (1 to 1): each channel goes back on its own output", true,
                  mode == RoutingMode::oneToOne);
    menu.addItem (mixerItem, "Mix in Orvel Rack: every channel to Main L/R", true, mode == RoutingMode::mixed);
    menu.addSeparator();
    menu.addItem (routingWindowItem, "Routing window (every input and output)...");

    // Offered only while the flag is set. Choosing it in another mode clears the flag, but the
    // line stays away until the routing is 1 to 1 again.
    if (platform::readSettingBool (settings, bandHiddenKey, false))
        menu.addItem (showBandItem, "Show the 1 to 1 line under the top bar");

    juce::WeakReference<RoutingCommands> self (this);
    host.showMenu (std::move (menu), anchor, [self] (int result) {
        auto* commands = self.get();

        if (commands == nullptr)
            return;

        switch (result)
        {
            // Both mode rows only ask the question; nothing is routed until it is answered in
            // confirmRoutingMode.
            case deskItem: commands->confirmRoutingMode (&commands->window, true); break;
            case mixerItem: commands->confirmRoutingMode (&commands->window, false); break;
            case routingWindowItem: commands->showRoutingWindow(); break;
            case showBandItem:
                platform::writeSettingBool (commands->settings, bandHiddenKey, false);
                commands->updateModeBand();
                break;
            default: break;
        }
    });
}

void RoutingCommands::confirmRoutingMode (juce::Component* parent, bool desk)
{
    // The question is asked only over the main window or a component inside it; a null parent or
    // one from another window is ignored.
    if (parent == nullptr || (parent != &window && ! window.isParentOf (parent)))
        return;

    const juce::String title = desk ? "Plug-ins on a desk (1 to 1)" : "Mix in Orvel Rack";
    const juce::String message =
        juce::String (desk ? "Every channel comes in on its own input and goes back on the same output, before its "
                             "fader. Nothing goes to Main and Main L/R is switched off (give it an input to process "
                             "the desk's main mix)."
                           : "Every channel goes to Main L/R, the faders work, and Main plays on outputs 1-2. Direct "
                             "outs back to the desk are switched off.")
        + "\n\nThis changes where every channel goes. Undo is on the banner afterwards.";

    // Either the parent or this object can be deleted while the question is open. If one is gone
    // when the answer arrives, nothing is routed.
    juce::Component::SafePointer<juce::Component> safeParent (parent);
    juce::WeakReference<RoutingCommands> self (this);
    host.dialogs().askQuestion (title, message, "Route it", "Cancel", [safeParent, self, desk] (int result) {
        if (result == 1 && safeParent != nullptr && self != nullptr)
            self->applyRoutingMode (desk);
    });
}

void RoutingCommands::applyRoutingMode (bool desk)
{
    settings.setValue (modeKey, desk ? "desk" : "mixer");
    // The routing has to change before updateModeBand, which derives the button text and the line
    // from the engine; called earlier it would show the old mode.
    devices.routeAutomatically (desk);
    host.refreshStrips();
    updateModeBand();
    host.refreshWelcome();
}

void RoutingCommands::closeRoutingWindows()
{
    // The entries are safe pointers, so a window that was already closed gives null here and the
    // delete does nothing.
    for (auto& open : routingWindows)
        delete open.getComponent();

    routingWindows.clear();
}

juce::DialogWindow* RoutingCommands::showRoutingWindow()
{
    orvel::telemetry::Session::countFeature ("page_routing");

    auto panel = std::make_unique<RoutingPanel> (engine, actions);
    // The plain pointer is kept because release() hands the panel to the dialog, yet its callbacks
    // are set after the launch.
    auto* panelView = panel.get();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Routing";
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (panel.release());
    options.componentToCentreAround = &window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    juce::Component::SafePointer<juce::DialogWindow> dialog (openWindows.keep (options.launchAsync()));
    // Entries of closed windows are dropped on each opening, so the list does not grow. A window
    // that is still open stays in it, and a second one is added beside it.
    routingWindows.removeIf ([] (const auto& window) { return window == nullptr; });
    routingWindows.add (dialog);

    if (dialog != nullptr)
        dialog->setResizeLimits (routingWindowMinWidth, routingWindowMinHeight, routingWindowMaxWidth,
                                 routingWindowMaxHeight);

    // The panel can outlive this object, so its change callback checks the weak reference before
    // it refreshes the strips.
    juce::WeakReference<RoutingCommands> self (this);
    panelView->onDone = makeCloseDialogStep (dialog);
    panelView->onChanged = [self] {
        if (self != nullptr)
            self->host.refreshStrips();
    };

    return dialog.getComponent();
}

} // namespace tarvik
