// The "Audio I/O setup" page in its own dialog, and the channel and mix
// commands it asks for.
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/DialogSteps.h"

#include "engine/AudioEngine.h"
#include "setup/AudioIOPanel.h"
#include "telemetry/Session.h"
#include "ui/Theme.h"

namespace tarvik
{

namespace
{
constexpr int minWidth = 860, minHeight = 420, maxWidth = 2400, maxHeight = 1600;
} // namespace

void RoutingCommands::showAudioIOPage (int tab)
{
    orvel::telemetry::Session::countFeature ("page_audio_io");

    // The safe pointer turns null when the dialog deletes its page, so a closed page falls through
    // to a new one and at most one is open through here.
    if (auto* open = audioIOPanel.getComponent())
    {
        open->setTab (tab);

        if (auto* dialog = audioIODialog.getComponent())
            dialog->toFront (true);

        open->grabKeyboardFocus();
        return;
    }

    auto page = std::make_unique<AudioIOPanel> (engine, tab);
    // The raw pointer stays usable after release() below passes ownership to the dialog's options;
    // the callbacks are set through it.
    auto* view = page.get();
    audioIOPanel = view;
    // The callbacks live in the page, which the dialog owns, so each checks this weak reference
    // before it touches the controller.
    const juce::WeakReference<RoutingCommands> self (this);

    view->onChanged = [self] {
        if (self == nullptr)
            return;

        // The devices store the changed routing before the strips are redrawn. The page reported
        // this change itself and is not asked to refresh here.
        self->devices.rememberDeviceRouting();
        self->host.refreshStrips();
    };
    view->onAddChannel = [self] (bool stereo) {
        if (self != nullptr)
            self->host.addChannels (-1, stereo, 1);
    };
    view->onAddSeveral = [self] {
        if (self != nullptr)
            self->host.showAddChannelsDialog();
    };
    view->onRemoveChannels = [self] (juce::Array<int> channels) {
        if (self != nullptr)
            self->host.confirmRemoveChannels (channels);
    };
    view->onMakeStereo = [self] (int channel) {
        if (self == nullptr)
            return;

        self->host.makeStereo (channel);
        // The host's command does not promise to update the page, so it is re-read here; the reset
        // of the outputs below does the same.
        self->refreshAudioIOPage();
    };
    view->onAddMix = [self] (bool stereo) {
        if (self != nullptr)
            self->addMixFromAudioIO (stereo);
    };
    view->onRemoveMix = [self] (int bus) {
        if (self != nullptr)
            self->removeMixFromAudioIO (bus);
    };
    view->onResetOutputs = [self] {
        if (self == nullptr)
            return;

        self->host.resetOutputsOneToOne();
        self->refreshAudioIOPage();
    };

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio I/O setup";
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (page.release());
    options.componentToCentreAround = &window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;

    // Handed to openWindows at once, so the dialog is among the windows that are closed in the
    // tear-down. The safe pointer beside it only observes.
    auto* dialog = openWindows.keep (options.launchAsync());
    audioIODialog = dialog;

    // The limits can be set only now, because the constrainer belongs to the launched dialog.
    if (dialog != nullptr)
        if (auto* constrainer = dialog->getConstrainer())
            constrainer->setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // Set last, once the dialog it closes exists.
    view->onDone = makeCloseDialogStep (dialog);
}

void RoutingCommands::refreshAudioIOPage()
{
    if (auto* open = audioIOPanel.getComponent())
        open->refresh();
}

void RoutingCommands::closeAudioIOPage()
{
    // The dialog owns the page; deleting it here rather than leaving it to
    // the modal loop means no page outlives the window's engine.
    if (auto* dialog = audioIODialog.getComponent())
        delete dialog;
}

void RoutingCommands::removeMixFromAudioIO (int bus)
{
    // Closed while the bus still exists, so no plug-in window is left showing an insert of a mix
    // that is being removed.
    host.closeAllPluginWindows();
    engine.mixer().removeBus (bus);
    host.rebuildStrips(); // which refreshes the page
    host.refreshStrips();
}

void RoutingCommands::addMixFromAudioIO (bool stereo)
{
    const juce::String kind = stereo ? "Mix" : "Wedge";
    // A negative index means that no bus was free; nothing has been changed then, so the message
    // is all that is needed.
    const auto bus = engine.mixer().addBus (kind, stereo, true);

    if (bus < 0)
    {
        host.dialogs().showMessage ("No more mixes", "Orvel Rack has room for " + juce::String (engine::numBuses)
                                                       + " mixes and groups.");
        return;
    }

    // The number is the place among all the buses, not among those of its kind: index 2 gives "Mix
    // 3" or "Wedge 3", and a wedge added after "Mix 1" at the next place is "Wedge 2".
    auto& record = *engine.buses[bus];
    // Named by its place, so the page's rows and the strips agree on which is which.
    record.name = kind + " " + juce::String (bus + 1);
    // Both sides start at -1, no output, so the new mix reaches no interface output until the user
    // picks one. This and the name are set before the strips are rebuilt, so they are built from
    // the finished record.
    record.outLeft.store (-1);
    record.outRight.store (-1);
    orvel::telemetry::Session::countFeature ("bus_add");
    host.rebuildStrips(); // which refreshes the page
    host.refreshStrips();
}

} // namespace tarvik
