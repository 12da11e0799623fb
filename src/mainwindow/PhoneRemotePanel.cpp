// The phone remote's panel in its dialog.
#include "mainwindow/PhoneRemote.h"

#include "mainwindow/DialogSteps.h"
#include "mainwindow/OpenWindows.h"
#include "remote/RemotePanel.h"
#include "telemetry/Session.h"
#include "ui/Skins.h"

namespace tarvik
{

juce::DialogWindow* PhoneRemote::showRemotePanel()
{
    // The panel shows the phone's PIN and switches the remote: not over the
    // locked view (the "--remote-panel" start included).
    if (host.refuseWhileLocked (std::nullopt))
        return nullptr;

    if (remotePanelDialog != nullptr)
    {
        remotePanelDialog->toFront (true);
        return remotePanelDialog.getComponent();
    }

    orvel::telemetry::Session::countFeature ("page_remote");
    auto panel = std::make_unique<RemotePanel> (remoteServer, settings);
    auto* shownPanel = panel.get();

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (panel.release());
    options.dialogTitle = RemotePanel::title;
    options.dialogBackgroundColour = orvelui::shown (RemotePanel::tileDesign);
    options.componentToCentreAround = host.window();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    auto* dialog = openWindows.keep (options.launchAsync());
    remotePanelDialog = dialog;

    // The framework sizes the window for its own title bar before it
    // switches to the native one, which would leave the page 2 by 28 pixels
    // larger than it is laid out for.
    dialog->setContentComponentSize (RemotePanel::panelWidth, RemotePanel::panelHeight);
    dialog->centreAroundComponent (host.window(), dialog->getWidth(), dialog->getHeight());

    // The dialog may outlive the remote and the other way round: each
    // callback looks first whether its target is still there.
    juce::Component::SafePointer<juce::DialogWindow> safeDialog (dialog);
    juce::WeakReference<PhoneRemote> safeThis (this);

    shownPanel->onClose = makeCloseDialogStep (safeDialog);

    shownPanel->onEnabledChanged = [safeThis] (bool on) {
        if (auto* remote = safeThis.get())
            remote->setRemoteEnabled (on);
    };

    return dialog;
}

void PhoneRemote::closeRemotePanel()
{
    delete remotePanelDialog.getComponent();
}

} // namespace tarvik
