// Volunteer mode: the lock and unlock dialogs with their PIN rules, the
// switch that shows the volunteer view over the window, the mixer behind it
// disabled and out of the focus order as a whole, the windows that close
// with the lock, and what stays closed above that view while it is locked
// (the top bar's areas, the mode band and the banner's actions).
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "plugins/SandboxedPlugin.h"
#include "telemetry/Session.h"

#include <cmath>

namespace tarvik
{
namespace
{
const char* const pinHashKey = "volunteer.pinHash";
const char* const lockedKey = "volunteer.locked";

constexpr int notLockedSeconds = 8;
constexpr int wrongPinSeconds = 6;
constexpr int refusedSeconds = 5;
constexpr int waitingCheckMs = 100;
} // namespace

void MainComponent::wireVolunteerView()
{
    volunteerView.onGo = [this] { performShowAction ("go"); };
    volunteerView.onBack = [this] { performShowAction ("back"); };
    volunteerView.onEngineer = [this] { showEngineerUnlock(); };
    volunteerView.onMute = [this] (int channel, bool muted) { performShowAction ("mute", channel, muted); };
    volunteerView.onDesk = [this] (bool through) { performShowAction ("desk", -1, through); };
    addChildComponent (volunteerView);

    unlockTimer.onTick = [this] { checkWaitingUnlock(); };
}

void MainComponent::guardEngineerControls()
{
    // The top bar, the mode band and the banner stay above the volunteer
    // view. While locked, what would reach the engineer's controls asks for
    // the PIN instead, and the mode band does nothing.
    const auto unlockFirst = [this] (std::function<void()>& callback) {
        callback = [this, inner = std::move (callback)] {
            if (volunteerLocked)
                showEngineerUnlock();
            else if (inner != nullptr)
                inner();
        };
    };

    unlockFirst (topBar.onRecord);
    unlockFirst (topBar.onLearn);
    unlockFirst (topBar.onRoutingClick);
    unlockFirst (topBar.onSafeModeClick);

    for (auto* button : { &modeBand.mixInsteadButton, &modeBand.hideButton })
        button->onClick = [this, inner = std::move (button->onClick)] {
            if (! volunteerLocked && inner != nullptr)
                inner();
        };
}

bool MainComponent::refuseWhileLocked (std::optional<volunteer::Allowed> request)
{
    if (! volunteerLocked || request.has_value())
        return false;

    banner.show (RouteBanner::problem, volunteer::refusedHeadline, volunteer::refusedDetail, {}, refusedSeconds);
    return true;
}

juce::PopupMenu MainComponent::makeLockedMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Volunteer mode");
    menu.addItem (1, "Unlock (engineer PIN)...");
    return menu;
}

void MainComponent::restoreVolunteerLock()
{
    if (! platform::readSettingBool (settings(), lockedKey, false))
        return;

    // A lock without a PIN that can match would hold the window for good.
    if (! isUsablePinHash (settings().getValue (pinHashKey)))
    {
        platform::writeSettingBool (settings(), lockedKey, false);
        return;
    }

    setVolunteerLocked (true);
}

void MainComponent::setVolunteerLocked (bool locked)
{
    if (locked && ! volunteerLocked)
        orvel::telemetry::Session::countFeature ("volunteer_lock");

    volunteerLocked = locked;
    platform::writeSettingBool (settings(), lockedKey, locked);

    if (locked)
        volunteerView.update (buildStatusSnapshot());

    if (locked)
        closeWindowsForLock();

    lockMixerContent (locked);
    volunteerView.setVisible (locked);
    sceneBar.setEnabled (! locked);
    modeBand.mixInsteadButton.setEnabled (! locked);
    modeBand.hideButton.setEnabled (! locked);
    banner.setActionsLocked (locked);

    if (locked)
        volunteerView.toFront (false);

    resized();
}

bool MainComponent::staysAboveLock (const juce::Component& child) const noexcept
{
    return &child == &volunteerView || &child == &topBar || &child == &sceneBar || &child == &modeBand
           || &child == &banner;
}

void MainComponent::lockMixerContent (bool locked)
{
    // Everything but the view and what stays above it, whatever it is: the
    // mixer, the user keys, the home screen, panels and call-outs added
    // later (childrenChanged). A disabled child takes its whole subtree out
    // of the focus order and the mouse's reach.
    for (auto* child : getChildren())
        if (! staysAboveLock (*child))
            child->setEnabled (! locked);
}

void MainComponent::childrenChanged()
{
    if (volunteerLocked)
        lockMixerContent (true);
}

namespace
{
/** The focus order while locked: the volunteer view's own controls only,
    whichever component of the window has the focus. */
class LockedFocusTraverser final : public juce::ComponentTraverser
{
public:
    explicit LockedFocusTraverser (juce::Component& viewToUse) : view (viewToUse) {}

    juce::Component* getDefaultComponent (juce::Component*) override
    {
        const auto all = getAllComponents (nullptr);
        return all.empty() ? nullptr : all.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component*) override
    {
        return juce::KeyboardFocusTraverser().getAllComponents (&view);
    }

private:
    juce::Component* step (juce::Component* current, int direction)
    {
        const auto all = getAllComponents (nullptr);

        if (all.empty())
            return nullptr;

        const auto found = std::find (all.begin(), all.end(), current);

        // From outside the view (the window, the top bar) the order starts
        // at its first or last control; at its end it wraps.
        if (found == all.end())
            return direction > 0 ? all.front() : all.back();

        const auto index = (int) std::distance (all.begin(), found) + direction;
        return index >= 0 && index < (int) all.size() ? all[(size_t) index] : nullptr;
    }

    juce::Component& view;
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    if (volunteerLocked)
        return std::make_unique<LockedFocusTraverser> (volunteerView);

    return juce::Component::createKeyboardFocusTraverser();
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

    delete remotePanelDialog.getComponent();

    for (auto& window : routingWindows)
        delete window.getComponent();

    routingWindows.clear();
    routing().closeAudioIOPage();
    deskCommands->closeDeskDialogs();
    userKeyController->closeUserKeyEditor();
    delete quickSetupDialog.getComponent();
    showLearn (false);
    showController->cancelTriggerLearning();

    // Then whatever else waits modal: pop-up menus, call-outs (the running
    // order, the plug-in search), boxes and questions, dialogs such as the
    // audio settings and the plug-in manager. Each answers as dismissed,
    // which changes nothing.
    juce::PopupMenu::dismissAllActiveMenus();

    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();
}

//==============================================================================
void MainComponent::showVolunteerLock()
{
    // A damaged hash counts as none: the dialog asks for a new PIN.
    const auto hadPin = isUsablePinHash (settings().getValue (pinHashKey));
    std::vector<DialogPresenter::SecretField> fields;
    juce::String message;

    if (hadPin)
    {
        message = "Lock Orvel Rack to scenes, mutes and Desk only? You'll need the engineer PIN to unlock it.";
    }
    else
    {
        message = "Choose an engineer PIN (4 or more digits). Volunteers see scenes, mutes and Desk only; "
                  "everything else needs this PIN.";
        fields = { { "pin", "Engineer PIN" }, { "again", "Type it again" } };
    }

    juce::Component::SafePointer<MainComponent> self (this);
    dialogs->askSecrets ("Volunteer mode", message, fields, "Lock", "Cancel",
                         [self, hadPin] (int result, const juce::StringPairArray& values) {
                             finishVolunteerLock (self, result, values, hadPin);
                         });
}

void MainComponent::finishVolunteerLock (juce::Component::SafePointer<MainComponent> self, int result,
                                         const juce::StringPairArray& values, bool hadPin)
{
    auto* component = self.getComponent();

    if (component == nullptr || result == 0)
        return;

    if (! hadPin)
    {
        const auto pin = values["pin"];

        if (! isValidNewPin (pin, values["again"]))
        {
            component->banner.show (RouteBanner::problem, "Not locked",
                                    "The PIN must be 4 or more digits, typed the same twice.", {}, notLockedSeconds);
            return;
        }

        const auto hash = makeEngineerPinHash (pin);

        if (hash.isEmpty())
        {
            component->banner.show (RouteBanner::problem, "Not locked",
                                    "The PIN couldn't be stored on this computer.", {}, notLockedSeconds);
            return;
        }

        component->settings().setValue (pinHashKey, hash);
    }

    component->setVolunteerLocked (true);
}

void MainComponent::showEngineerUnlock()
{
    juce::Component::SafePointer<MainComponent> self (this);
    dialogs->askSecrets ("Engineer PIN", "Type the engineer PIN to unlock Orvel Rack.", { { "pin", "PIN" } }, "Unlock",
                         "Cancel", [self] (int result, const juce::StringPairArray& values) {
                             finishEngineerUnlock (self, result, values);
                         });
}

void MainComponent::finishEngineerUnlock (juce::Component::SafePointer<MainComponent> self, int result,
                                          const juce::StringPairArray& values)
{
    auto* component = self.getComponent();

    if (component == nullptr || result == 0)
        return;

    // An empty field is no try (Return in the dialog before typing): no PIN
    // is ever empty, so it is neither checked nor counted against the waits.
    if (values["pin"].trim().isEmpty())
        return;

    const auto wait = component->unlockWaits.nextWaitMs();

    if (wait <= 0)
    {
        component->checkEngineerPinNow (values["pin"]);
        return;
    }

    // After three wrong PINs in a row a try is checked only once its wait is
    // over. A try typed during the wait takes the waiting one's place but not
    // its time, so no more than one PIN is checked per wait.
    if (! component->unlockWaiting)
        component->waitingPinDueMs = component->now() + wait;

    component->unlockWaiting = true;
    component->waitingPin = values["pin"];
    component->shownWaitSeconds = -1;
    component->showUnlockWait();
    component->unlockTimer.startTimer (waitingCheckMs);
}

void MainComponent::showUnlockWait()
{
    // Whole seconds left, rounded up, so the last second reads "Wait 1 s".
    const auto left = juce::jmax (1, (int) std::ceil ((waitingPinDueMs - now()) / 1000.0));

    if (left == shownWaitSeconds)
        return;

    shownWaitSeconds = left;
    banner.show (RouteBanner::neutral, "Wait " + juce::String (left) + " s" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")),
                 "After three wrong PINs each try is checked only once its wait is over.", {}, 0);
}

void MainComponent::checkWaitingUnlock()
{
    if (! unlockWaiting)
    {
        unlockTimer.stopTimer();
        return;
    }

    if (now() < waitingPinDueMs)
    {
        showUnlockWait();
        return;
    }

    unlockTimer.stopTimer();
    unlockWaiting = false;
    shownWaitSeconds = -1;
    banner.close(); // the wait's notice; the check shows its own
    const auto pin = waitingPin;
    waitingPin.clear();
    checkEngineerPinNow (pin);
}

void MainComponent::checkEngineerPinNow (const juce::String& pin)
{
    const auto check = checkEngineerPin (pin, settings().getValue (pinHashKey));

    if (check == PinCheck::wrong)
    {
        unlockWaits.noteWrong();
        banner.show (RouteBanner::problem, "Wrong PIN", "Orvel Rack stays in volunteer mode.", {}, wrongPinSeconds);
        return;
    }

    unlockWaits.noteRight();

    // The older form gives any short PIN away to whoever reads the settings:
    // it is replaced by the form of today at its first right PIN.
    if (check == PinCheck::rightOldForm)
        if (const auto hash = makeEngineerPinHash (pin); hash.isNotEmpty())
            settings().setValue (pinHashKey, hash);

    setVolunteerLocked (false);
}

} // namespace tarvik
