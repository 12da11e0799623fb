// Volunteer mode: the lock and unlock dialogs with their PIN rules, the
// switch that shows the volunteer view over the window, and the mixer
// behind it disabled and out of the focus order as a whole.
#include "mainwindow/VolunteerMode.h"

#include "mainwindow/DialogPresenter.h"
#include "mainwindow/RouteBanner.h"
#include "platform/SettingsValues.h"
#include "show/VolunteerView.h"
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

VolunteerMode::VolunteerMode (juce::PropertySet& settingsToUse, RouteBanner& bannerToUse, juce::Component& windowToUse,
                              VolunteerView& view, std::vector<juce::Component*> staysAbove, Host& hostToUse)
    : settings (settingsToUse), banner (bannerToUse), window (windowToUse), volunteerView (view),
      aboveLock (std::move (staysAbove)), host (hostToUse)
{
}

VolunteerMode::~VolunteerMode()
{
    stopTimer();
    masterReference.clear();
}

bool VolunteerMode::refuseWhileLocked (std::optional<volunteer::Allowed> request)
{
    if (! volunteerLocked || request.has_value())
        return false;

    banner.show (RouteBanner::problem, volunteer::refusedHeadline, volunteer::refusedDetail, {}, refusedSeconds);
    return true;
}

juce::PopupMenu VolunteerMode::makeLockedMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Volunteer mode");
    menu.addItem (1, "Unlock (engineer PIN)...");
    return menu;
}

void VolunteerMode::restoreVolunteerLock()
{
    if (! platform::readSettingBool (settings, lockedKey, false))
        return;

    // A lock without a PIN that can match would hold the window for good.
    if (! isUsablePinHash (settings.getValue (pinHashKey)))
    {
        platform::writeSettingBool (settings, lockedKey, false);
        return;
    }

    setVolunteerLocked (true);
}

void VolunteerMode::setVolunteerLocked (bool locked)
{
    if (locked && ! volunteerLocked)
        orvel::telemetry::Session::countFeature ("volunteer_lock");

    volunteerLocked = locked;
    platform::writeSettingBool (settings, lockedKey, locked);

    if (locked)
        volunteerView.update (host.buildStatusSnapshot());

    if (locked)
        host.closeWindowsForLock();

    lockMixerContent (locked);
    volunteerView.setVisible (locked);
    host.showLockAbove (locked);

    if (locked)
        volunteerView.toFront (false);

    window.resized();
}

bool VolunteerMode::staysAboveLock (const juce::Component& child) const noexcept
{
    return &child == &volunteerView || std::find (aboveLock.begin(), aboveLock.end(), &child) != aboveLock.end();
}

void VolunteerMode::lockMixerContent (bool locked)
{
    // Everything but the view and what stays above it, whatever it is: the
    // mixer, the user keys, the home screen, panels and call-outs added
    // later (childrenChanged). A disabled child takes its whole subtree out
    // of the focus order and the mouse's reach.
    for (auto* child : window.getChildren())
        if (! staysAboveLock (*child))
            child->setEnabled (! locked);
}

void VolunteerMode::childrenChanged()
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

std::unique_ptr<juce::ComponentTraverser> VolunteerMode::createLockedTraverser()
{
    if (volunteerLocked)
        return std::make_unique<LockedFocusTraverser> (volunteerView);

    return nullptr;
}

//==============================================================================
void VolunteerMode::showVolunteerLock()
{
    // A damaged hash counts as none: the dialog asks for a new PIN.
    const auto hadPin = isUsablePinHash (settings.getValue (pinHashKey));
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

    juce::WeakReference<VolunteerMode> self (this);
    host.dialogs().askSecrets ("Volunteer mode", message, fields, "Lock", "Cancel",
                         [self, hadPin] (int result, const juce::StringPairArray& values) {
                             finishVolunteerLock (self, result, values, hadPin);
                         });
}

void VolunteerMode::finishVolunteerLock (juce::WeakReference<VolunteerMode> self, int result,
                                         const juce::StringPairArray& values, bool hadPin)
{
    auto* mode = self.get();

    if (mode == nullptr || result == 0)
        return;

    if (! hadPin)
    {
        const auto pin = values["pin"];

        if (! isValidNewPin (pin, values["again"]))
        {
            mode->banner.show (RouteBanner::problem, "Not locked",
                                    "The PIN must be 4 or more digits, typed the same twice.", {}, notLockedSeconds);
            return;
        }

        const auto hash = makeEngineerPinHash (pin);

        if (hash.isEmpty())
        {
            mode->banner.show (RouteBanner::problem, "Not locked",
                                    "The PIN couldn't be stored on this computer.", {}, notLockedSeconds);
            return;
        }

        mode->settings.setValue (pinHashKey, hash);
    }

    mode->setVolunteerLocked (true);
}

void VolunteerMode::showEngineerUnlock()
{
    juce::WeakReference<VolunteerMode> self (this);
    host.dialogs().askSecrets ("Engineer PIN", "Type the engineer PIN to unlock Orvel Rack.", { { "pin", "PIN" } }, "Unlock",
                         "Cancel", [self] (int result, const juce::StringPairArray& values) {
                             finishEngineerUnlock (self, result, values);
                         });
}

void VolunteerMode::finishEngineerUnlock (juce::WeakReference<VolunteerMode> self, int result,
                                          const juce::StringPairArray& values)
{
    auto* mode = self.get();

    if (mode == nullptr || result == 0)
        return;

    // An empty field is no try (Return in the dialog before typing): no PIN
    // is ever empty, so it is neither checked nor counted against the waits.
    if (values["pin"].trim().isEmpty())
        return;

    const auto wait = mode->unlockWaits.nextWaitMs();

    if (wait <= 0)
    {
        mode->checkEngineerPinNow (values["pin"]);
        return;
    }

    // After three wrong PINs in a row a try is checked only once its wait is
    // over. A try typed during the wait takes the waiting one's place but not
    // its time, so no more than one PIN is checked per wait.
    if (! mode->unlockWaiting)
        mode->waitingPinDueMs = mode->host.now() + wait;

    mode->unlockWaiting = true;
    mode->waitingPin = values["pin"];
    mode->shownWaitSeconds = -1;
    mode->showUnlockWait();
    mode->startTimer (waitingCheckMs);
}

void VolunteerMode::showUnlockWait()
{
    // Whole seconds left, rounded up, so the last second reads "Wait 1 s".
    const auto left = juce::jmax (1, (int) std::ceil ((waitingPinDueMs - host.now()) / 1000.0));

    if (left == shownWaitSeconds)
        return;

    shownWaitSeconds = left;
    banner.show (RouteBanner::neutral, "Wait " + juce::String (left) + " s" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")),
                 "After three wrong PINs each try is checked only once its wait is over.", {}, 0);
}

void VolunteerMode::checkWaitingUnlock()
{
    if (! unlockWaiting)
    {
        stopTimer();
        return;
    }

    if (host.now() < waitingPinDueMs)
    {
        showUnlockWait();
        return;
    }

    stopTimer();
    unlockWaiting = false;
    shownWaitSeconds = -1;
    banner.close(); // the wait's notice; the check shows its own
    const auto pin = waitingPin;
    waitingPin.clear();
    checkEngineerPinNow (pin);
}

void VolunteerMode::checkEngineerPinNow (const juce::String& pin)
{
    const auto check = checkEngineerPin (pin, settings.getValue (pinHashKey));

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
            settings.setValue (pinHashKey, hash);

    setVolunteerLocked (false);
}

} // namespace tarvik
