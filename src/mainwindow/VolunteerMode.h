#pragma once

#include "mainwindow/EngineerPin.h"
#include "mainwindow/VolunteerLock.h"
#include "remote/StatusSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarvik
{

class DialogPresenter;
class RouteBanner;
class VolunteerView;

/** Volunteer mode: the lock and unlock dialogs with their PIN rules and the
    waits after wrong PINs, the check every road asks while locked
    (refuseWhileLocked, on the list of VolunteerLock.h), and the switch that
    shows the volunteer view over the window with everything else of the
    window disabled and out of the focus order as a whole: whatever is not
    the view or one of the few components that stay above it is locked,
    children added later too, so a control nobody listed is locked.

    Owns the lock ("volunteer.locked"), the engineer PIN's hash
    ("volunteer.pinHash"), the unlock waits and the try that waits, and the
    timer that checks it. Calls the settings, the banner, the window's
    children and view and, through its Host, the rest of the window. Owned
    by the main component; the settings, the banner, the window and its
    views outlive it. Message thread only. */
class VolunteerMode final : private juce::Timer
{
public:
    /** What the lock asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Every box and question. */
        virtual DialogPresenter& dialogs() = 0;
        /** The window's millisecond clock (tests put in their own). */
        virtual double now() = 0;
        /** The show state the volunteer view shows. */
        virtual StatusSnapshot buildStatusSnapshot() = 0;
        /** Closes every window, page, menu and dialog that works on the mix. */
        virtual void closeWindowsForLock() = 0;
        /** What stays above the view follows the lock: the scene bar, the
            mode band's buttons and the banner's actions are off while locked. */
        virtual void showLockAbove (bool locked) = 0;
    };

    /** The window's children besides the view that stay above the lock
        (the top bar, the scene bar, the mode band, the banner). */
    VolunteerMode (juce::PropertySet& settings, RouteBanner& banner, juce::Component& window, VolunteerView& view,
                   std::vector<juce::Component*> staysAbove, Host& host);
    ~VolunteerMode() override;

    /** True while volunteer mode is locked. */
    bool isVolunteerLocked() const noexcept { return volunteerLocked; }
    /** Locks or unlocks volunteer mode: stores "volunteer.locked", shows or
        hides the volunteer view over the window and disables the scene bar
        while locked. Callers check the PIN first. */
    void setVolunteerLocked (bool locked);
    /** At start: locks again when the settings say so and a PIN can match. */
    void restoreVolunteerLock();
    /** The "Volunteer mode" dialog: with a usable stored PIN a confirmation,
        else it asks for a new engineer PIN twice. */
    void showVolunteerLock();
    /** Its result: nothing without the mode or for 0; a new PIN that
        breaks the rule shows "Not locked" and changes nothing, a good one is
        stored hashed; then the window locks. */
    static void finishVolunteerLock (juce::WeakReference<VolunteerMode> self, int result,
                                     const juce::StringPairArray& values, bool hadPin);
    /** The "Engineer PIN" dialog that unlocks. */
    void showEngineerUnlock();
    /** Its result: nothing without the mode or for 0; otherwise the PIN
        is checked (after the wait that follows three wrong ones in a row):
        a wrong one shows "Wrong PIN", the right one unlocks, rewriting a
        stored hash of the older form. */
    static void finishEngineerUnlock (juce::WeakReference<VolunteerMode> self, int result,
                                      const juce::StringPairArray& values);
    /** Checks the waiting try once its wait is over; its timer calls it,
        tests may too. Nothing when no try waits or it is too early. */
    void checkWaitingUnlock();
    bool isUnlockWaiting() const noexcept { return unlockWaiting; }
    const UnlockWaits& getUnlockWaits() const noexcept { return unlockWaits; }
    /** The menu the menu button shows while locked: only the unlock. */
    static juce::PopupMenu makeLockedMenu();
    /** The volunteer lock's check on every road: while locked, a request
        that names no volunteer action (volunteer::Allowed) is refused with
        the "Volunteer mode is on" notice, and true is returned; false (go
        ahead) otherwise. */
    bool refuseWhileLocked (std::optional<volunteer::Allowed> request);

    /** The window's children changed: while locked, a child added is
        disabled as the mixer is. */
    void childrenChanged();
    /** While locked, the focus order that holds the volunteer view's
        controls only; null while unlocked (the window's own order). */
    std::unique_ptr<juce::ComponentTraverser> createLockedTraverser();

private:
    /** The view and what stays above it while locked. */
    bool staysAboveLock (const juce::Component& child) const noexcept;
    /** Disables (or enables again) every other child of the window. */
    void lockMixerContent (bool locked);
    void checkEngineerPinNow (const juce::String& pin);
    /** The banner's "Wait n s..." while a try waits; it changes once a second. */
    void showUnlockWait();
    void timerCallback() override { checkWaitingUnlock(); }

    juce::PropertySet& settings;
    RouteBanner& banner;
    juce::Component& window;
    VolunteerView& volunteerView;
    std::vector<juce::Component*> aboveLock;
    Host& host;

    bool volunteerLocked = false;
    UnlockWaits unlockWaits;
    bool unlockWaiting = false;
    juce::String waitingPin;
    double waitingPinDueMs = 0.0;
    int shownWaitSeconds = -1; // the seconds the wait's notice shows, -1 none

    JUCE_DECLARE_WEAK_REFERENCEABLE (VolunteerMode)
    JUCE_DECLARE_NON_COPYABLE (VolunteerMode)
};

} // namespace tarvik
