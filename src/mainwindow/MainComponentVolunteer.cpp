// Volunteer mode: the lock and unlock dialogs with their PIN rules, the
// switch that shows the volunteer view over the window, and what stays
// closed above that view while it is locked (the top bar's areas, the mode
// band and the banner's actions).
#include "mainwindow/MainComponent.h"

#include "platform/SettingsValues.h"
#include "telemetry/Session.h"

namespace tarvik
{
namespace
{
const char* const pinHashKey = "volunteer.pinHash";
const char* const lockedKey = "volunteer.locked";

constexpr int notLockedSeconds = 8;
constexpr int wrongPinSeconds = 6;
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

    volunteerView.setVisible (locked);
    sceneBar.setEnabled (! locked);
    modeBand.mixInsteadButton.setEnabled (! locked);
    modeBand.hideButton.setEnabled (! locked);
    banner.setActionsLocked (locked);

    if (locked)
        volunteerView.toFront (false);

    resized();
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
    component->unlockTimer.startTimer (waitingCheckMs);
}

void MainComponent::checkWaitingUnlock()
{
    if (! unlockWaiting)
    {
        unlockTimer.stopTimer();
        return;
    }

    if (now() < waitingPinDueMs)
        return;

    unlockTimer.stopTimer();
    unlockWaiting = false;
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
