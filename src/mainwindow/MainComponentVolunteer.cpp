// Volunteer mode as the window sees it (the lock itself lives in
// VolunteerMode): the volunteer view's buttons, the engineer's controls that
// stay above the view and ask for the PIN while locked, the windows that
// close with the lock, and what stays closed above that view while it is
// locked (the scene bar, the mode band and the banner's actions).
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

#include "engine/AudioEngine.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

/** The window's side of the volunteer lock. Owned by the main component. */
class MainComponent::Hosts::VolunteerHost final : public VolunteerMode::Host
{
public:
    explicit VolunteerHost (MainComponent& m) : owner (m) {}

    DialogPresenter& dialogs() override { return owner.getDialogs(); }
    double now() override { return owner.now(); }
    StatusSnapshot buildStatusSnapshot() override { return owner.remote().buildStatusSnapshot(); }
    void closeWindowsForLock() override { owner.closeWindowsForLock(); }

    void showLockAbove (bool locked) override
    {
        owner.views().sceneBar.setEnabled (! locked);
        owner.views().modeBand.mixInsteadButton.setEnabled (! locked);
        owner.views().modeBand.hideButton.setEnabled (! locked);
        owner.views().banner.setActionsLocked (locked);
    }

private:
    MainComponent& owner;
};

std::unique_ptr<VolunteerMode::Host> MainComponent::Hosts::makeVolunteerHost (MainComponent& window)
{
    return std::make_unique<VolunteerHost> (window);
}

void MainComponent::makeVolunteerMode()
{
    volunteerMode = std::make_unique<VolunteerMode> (settings(), views().banner, *this, views().volunteerView,
                                                     std::vector<juce::Component*> { &views().topBar, &views().sceneBar, &views().modeBand, &views().banner },
                                                     *hosts->volunteer);
}

void MainComponent::childrenChanged()
{
    if (volunteerMode != nullptr)
        volunteerMode->childrenChanged();
}

std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    if (auto locked = volunteerMode != nullptr ? volunteerMode->createLockedTraverser() : nullptr)
        return locked;

    return juce::Component::createKeyboardFocusTraverser();
}

void MainComponent::wireVolunteerView()
{
    views().volunteerView.onGo = [this] { remote().performShowAction ("go"); };
    views().volunteerView.onBack = [this] { remote().performShowAction ("back"); };
    views().volunteerView.onEngineer = [this] { volunteerMode->showEngineerUnlock(); };
    views().volunteerView.onMute = [this] (int channel, bool muted) { remote().performShowAction ("mute", channel, muted); };
    views().volunteerView.onDesk = [this] (bool through) { remote().performShowAction ("desk", -1, through); };
    addChildComponent (views().volunteerView);
}

void MainComponent::guardEngineerControls()
{
    // The top bar, the mode band and the banner stay above the volunteer
    // view. While locked, what would reach the engineer's controls asks for
    // the PIN instead, and the mode band does nothing.
    const auto unlockFirst = [this] (std::function<void()>& callback) {
        callback = [this, inner = std::move (callback)] {
            if (volunteerMode->isVolunteerLocked())
                volunteerMode->showEngineerUnlock();
            else if (inner != nullptr)
                inner();
        };
    };

    unlockFirst (views().topBar.onRecord);
    unlockFirst (views().topBar.onLearn);
    unlockFirst (views().topBar.onRoutingClick);
    unlockFirst (views().topBar.onSafeModeClick);

    for (auto* button : { &views().modeBand.mixInsteadButton, &views().modeBand.hideButton })
        button->onClick = [this, inner = std::move (button->onClick)] {
            if (! volunteerMode->isVolunteerLocked() && inner != nullptr)
                inner();
        };
}

void MainComponent::closeWindowsForLock()
{
    // The windows that work on the mix close with the lock: the plug-in
    // editors (also those of sandbox children), the pages and panels the
    // window keeps, the key editor and its MIDI learning, trigger learning.
    pluginWindows().closeAllPluginWindows();

    for (auto target : allTargetIds())
        if (auto* chain = engine.mixer().getChain (target))
            for (int i = 0; i < chain->getNumSlots(); ++i)
                if (auto* slot = chain->getSlot (i); slot != nullptr && slot->sandboxed != nullptr)
                    slot->sandboxed->hideEditor();

    remote().closeRemotePanel();

    routing().closeRoutingWindows();
    routing().closeAudioIOPage();
    controllers.deskCommands->closeDeskDialogs();
    controllers.userKeyController->closeUserKeyEditor();
    home().closeQuickSetup();
    windowSettings().showLearn (false);
    controllers.showController->cancelTriggerLearning();

    // Then whatever else waits modal: pop-up menus, call-outs (the running
    // order, the plug-in search), boxes and questions, dialogs such as the
    // audio settings and the plug-in manager. Each answers as dismissed,
    // which changes nothing.
    juce::PopupMenu::dismissAllActiveMenus();

    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();
}

} // namespace tarvik
