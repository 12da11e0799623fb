// The user keys' window commands: the kinds that act on the window itself
// (plug-in windows, scenes, the mix on the faders, recording, markers,
// windows, the selection and MIDI out), their lit state, the refresh after a
// key changed, and the dialog in which one key is set up.
#include "mainwindow/UserKeyCommands.h"

#include "engine/AudioEngine.h"
#include "engine/scenes/SceneManager.h"
#include "engine/userkeys/UserKeys.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/RouteBanner.h"
#include "mainwindow/VolunteerLock.h"
#include "show/UserKeyEditor.h"
#include "show/UserKeysBar.h"
#include "telemetry/Session.h"
#include "ui/Skins.h"

#include <utility>

namespace tarvik
{
namespace
{
// Carries a user key from its press, on the bar or over MIDI, to an action on the window. A press
// first passes the lock check in pressUserKey and then goes to the engine's keys, which call back
// into performUserKeyAction through the hooks set by connect; until connect has run, those hooks
// do nothing here. Changes to the keys come back as one posted refresh of the views. The set-up
// dialog shares the learning key, userKeyMidiLearn, with the MIDI handler: while it is 0 or more,
// messages teach that key instead of pressing one. Callbacks that may arrive late hold weak
// references, so they do nothing once this object is gone.
constexpr int problemSeconds = 5;
constexpr int markerSeconds = 3;
constexpr juce::uint32 editorBackground = 0xff171614;
constexpr int editorMinWidth = 520, editorMinHeight = 560, editorMaxWidth = 900, editorMaxHeight = 1200;

const char* const chooseAnother = "Right-click the key to choose another.";

/** The index of the scene with that serial now, -1 when it is gone. */
int findScene (const SceneManager& scenes, juce::uint64 serial)
{
    // A scene's index shifts when the list is reordered or one is deleted; the serial is what
    // identifies it over time.
    for (int i = 0; i < scenes.getNumScenes(); ++i)
        if (scenes.getScene (i)->serial == serial)
            return i;

    return -1;
}
} // namespace

UserKeyCommands::UserKeyCommands (AudioEngine& engineToUse, RouteBanner& bannerToUse, OpenWindows& windows,
                                  UserKeysBar& bar, juce::Component& windowToUse, Host& hostToUse)
    : engine (engineToUse), banner (bannerToUse), openWindows (windows), userKeysBar (bar), window (windowToUse),
      host (hostToUse)
{
}

UserKeyCommands::~UserKeyCommands()
{
    // The editor goes first, while the engine hooks are still in place. The hooks are then emptied
    // because they hold a plain pointer to this object and the engine could call them later.
    closeUserKeyEditor();
    engine.userKeys.onAction = nullptr;
    engine.userKeys.isActionOn = nullptr;
    engine.userKeys.onChange = nullptr;
    // Clears the weak references, so refreshes already posted and questions still open find null
    // and return.
    masterReference.clear();
}

void UserKeyCommands::connect()
{
    userKeysBar.onSetUp = [this] (int key) { showUserKeyEditor (key); };
    userKeysBar.onPress = [this] (int key, double timeMs) { pressUserKey (key, timeMs); };
    userKeysBar.onRelease = [this] (int key) { releaseUserKey (key); };

    // The engine calls these while it handles a press or asks for a key's light.
    engine.userKeys.onAction = [this] (int key, bool pressed) { performUserKeyAction (key, pressed); };
    engine.userKeys.isActionOn = [this] (int key) { return isUserKeyLit (key); };

    // The keys change from inside engine edits; the views follow once the edit is over.
    engine.userKeys.onChange = [this] {
        // Several changes before the message loop runs again share one refresh: the first posts
        // it, the others return here.
        if (userKeyRefreshPosted)
            return;

        userKeyRefreshPosted = true;
        juce::WeakReference<UserKeyCommands> self (this);
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
            {
                // Lowered before the refresh, so a change made during it posts another one and is
                // not lost.
                self->userKeyRefreshPosted = false;
                self->refreshUserKeyViews();
            }
        });
    };
}

void UserKeyCommands::handleUserKeyMidi (const juce::MidiMessage& message)
{
    auto& keys = engine.userKeys;
    checkUserKeyLearning(); // a key learns only while its editor is open
    const auto learning = userKeyMidiLearn.load();

    if (learning >= 0)
    {
        // While a key learns, a message is used up here whether or not it could be learned, so it
        // never presses a key as well. Learning goes on until learnMidi accepts one.
        if (keys.learnMidi (learning, message))
            userKeyMidiLearn = -1;

        return;
    }

    auto pressed = false;
    const auto key = keys.matchMidi (message, pressed, juce::Time::getMillisecondCounterHiRes());

    // A negative index means no key matched, and it must be tested before it is used to index the
    // keys.
    if (key < 0 || ! isUserKeySetUp (keys.keys[key]))
        return;

    if (pressed)
        pressUserKey (key);
    else
        releaseUserKey (key);

    orvel::telemetry::Session::countFeature ("user_key");
}

void UserKeyCommands::showUserKeyNotice (int tone, const juce::String& headline, const juce::String& detail, int seconds)
{
    banner.show (tone, headline, detail, {}, seconds);
}

void UserKeyCommands::performUserKeyAction (int key, bool pressed)
{
    // These actions happen on the press alone, so a release ends here, as does an index outside
    // the keys.
    if (! pressed || key < 0 || key >= UserKeys::numKeys)
        return;

    const auto& userKey = engine.userKeys.keys[key];
    const auto kind = userKey.kind;

    // The presses of the window come through pressUserKey, which asked
    // already; whoever presses the engine's key directly is asked here.
    if (host.refuseWhileLocked (volunteer::forUserKey (kind)))
    {
        userKeysBar.repaint();
        return;
    }

    auto& scenes = *engine.sceneManager;

    switch (kind)
    {
        case UserKey::Kind::openPlugin:
        {
            // Filled in by findSlotByUid through the pointers; they count only when it found the
            // plug-in. An empty uid is never looked up.
            int target = -1, slot = -1;

            if (userKey.pluginUid.isEmpty() ||
                engine.mixer().findSlotByUid (userKey.pluginUid, &target, &slot) == nullptr)
                showUserKeyNotice (RouteBanner::problem, "That plug-in isn't in this session", chooseAnother, problemSeconds);
            else if (userKeyOpeners.pluginEditor != nullptr)
                userKeyOpeners.pluginEditor (target, slot);
            else
                host.openPluginEditor (target, slot);
            break;
        }

        case UserKey::Kind::sceneGo: scenes.go(); break;
        case UserKey::Kind::sceneBack: scenes.back(); break;

        case UserKey::Kind::sceneRecall:
            // The key stores the scene's index, so it is checked against the list as it is now,
            // which may have become shorter.
            if (userKey.target >= 0 && userKey.target < scenes.getNumScenes())
                scenes.recall (userKey.target);
            else
                showUserKeyNotice (RouteBanner::problem, "That scene isn't there any more", chooseAnother, problemSeconds);
            break;

        case UserKey::Kind::sceneUpdate:
        {
            // Null when there is no current scene. This break leaves the switch only, so the bar
            // is still repainted.
            const auto* scene = scenes.getScene (scenes.getCurrentIndex());

            if (scene == nullptr)
            {
                showUserKeyNotice (RouteBanner::problem, "No scene to update", "Recall or add a scene first.", problemSeconds);
                break;
            }

            // The answer comes later: by then the list may be reordered, so
            // the scene is found again by its serial, never by this index.
            juce::WeakReference<UserKeyCommands> self (this);
            host.dialogs().askQuestion ("Update \"" + scene->name + "\"?",
                                      "It takes what you have now (faders, mutes, sends ...).", "Update", "Cancel",
                                      [self, serial = scene->serial] (int result) { finishSceneUpdate (self, result, serial); });
            break;
        }

        case UserKey::Kind::mixOnFaders:
        {
            const auto bus = userKey.target;

            // The mix must be an active bus and not a group bus. The key works as a toggle: if the
            // faders already show bus 3, pressing the key for bus 3 sets -1 and gives them back to
            // Main.
            if (bus < 0 || ! engine.mixer().getActiveBuses().contains (bus) || engine.mixer().isGroupBus (bus))
                showUserKeyNotice (RouteBanner::problem, "That mix isn't there any more", chooseAnother, problemSeconds);
            else
                host.setMixTarget (bus == host.getMixTarget() ? -1 : bus);
            break;
        }

        case UserKey::Kind::record: host.performRecordingKey (key, true); break;

        case UserKey::Kind::marker:
            // A marker needs a running take; otherwise the notice shows and the recording code
            // isn't called.
            if (host.isTakeRunning())
                host.performRecordingKey (key, true);
            else
                showUserKeyNotice (RouteBanner::neutral, "Not recording", "A marker goes into a recording.", markerSeconds);
            break;

        case UserKey::Kind::openWindow:
        {
            // A hook set in userKeyOpeners takes the place of the host's own window; when it is
            // empty the host opens it.
            const auto call = [] (const std::function<void()>& hook, const std::function<void()>& own) {
                if (hook != nullptr)
                    hook();
                else
                    own();
            };

            // Targets 0, 1 and 2 have their own window, and every other value opens the audio
            // settings.
            if (userKey.target == 0)
            {
                if (userKeyOpeners.audioIOPage != nullptr)
                    userKeyOpeners.audioIOPage (0);
                else
                    host.showAudioIOPage (0);
            }
            else if (userKey.target == 1)
            {
                call (userKeyOpeners.routingWindow, [this] { host.showRoutingWindow(); });
            }
            else if (userKey.target == 2)
            {
                call (userKeyOpeners.pluginManager, [this] { host.showPluginManager(); });
            }
            else
            {
                call (userKeyOpeners.audioSettings, [this] { host.showAudioSettings(); });
            }
            break;
        }

        // Only the sign of the target counts: below zero goes one strip left, zero or more goes
        // one right. The range is not extended, so the new strip becomes the sole selection.
        case UserKey::Kind::select: host.moveChannelSelection (userKey.target < 0 ? -1 : 1, false); break;

        case UserKey::Kind::midiOut:
            // A false result is reported in two ways: no device was chosen for the key, or the
            // chosen one isn't connected.
            if (! midiOutputs.send (userKey))
                showUserKeyNotice (RouteBanner::problem,
                                   "MIDI out: " + (userKey.outDevice.isEmpty() ? juce::String ("no device chosen")
                                                                               : userKey.outDevice + " isn't connected"),
                                   "Right-click the key to choose one.", problemSeconds);
            break;

        case UserKey::Kind::plugins:
        case UserKey::Kind::tap:
        case UserKey::Kind::channelFx:
        case UserKey::Kind::masterFx:
        case UserKey::Kind::setTempo:
        case UserKey::Kind::mute:
        case UserKey::Kind::solo:
        case UserKey::Kind::arm:
        case UserKey::Kind::recallSafe:
        case UserKey::Kind::mainOnOff:
        default: break; // the engine's own kinds
    }

    // An action may have changed what isUserKeyLit answers, such as the mix on the faders, so the
    // bar paints its keys again.
    userKeysBar.repaint();
}

void UserKeyCommands::pressUserKey (int key, double timeMs)
{
    if (key < 0 || key >= UserKeys::numKeys)
        return;

    // Kept per key until its release, which must know whether this press reached the engine. Each
    // new press overwrites the answer.
    refusedKeyPresses[key] = host.refuseWhileLocked (volunteer::forUserKey (engine.userKeys.keys[key].kind));

    if (refusedKeyPresses[key])
    {
        userKeysBar.repaint();
        return;
    }

    // Window kinds come back from here through onAction to performUserKeyAction.
    engine.userKeys.press (engine, key, timeMs);
}

void UserKeyCommands::releaseUserKey (int key)
{
    if (key < 0 || key >= UserKeys::numKeys)
        return;

    // A held key lets go of what its press switched: a refused press
    // switched nothing, so its release must not either.
    if (std::exchange (refusedKeyPresses[key], false))
        return;

    engine.userKeys.release (engine, key);
}

void UserKeyCommands::finishSceneUpdate (juce::WeakReference<UserKeyCommands> self, int result, juce::uint64 sceneSerial)
{
    // Only the answer 1, the Update button, goes on. The reference is tested first, since the
    // window may have closed while the question was open.
    if (self == nullptr || result != 1)
        return;

    auto& scenes = *self->engine.sceneManager;
    // If the scene stood at 2 when asked and was since moved to 0, this gives 0 and the right
    // scene is updated.
    const auto index = findScene (scenes, sceneSerial);

    if (index < 0)
    {
        self->showUserKeyNotice (RouteBanner::problem, "That scene isn't there any more",
                                 "It was deleted before the update; nothing changed.", problemSeconds);
        return;
    }

    scenes.update (index);
}

bool UserKeyCommands::isUserKeyLit (int key)
{
    const auto& userKey = engine.userKeys.keys[juce::jlimit (0, UserKeys::numKeys - 1, key)];

    if (userKey.kind == UserKey::Kind::mixOnFaders)
        return userKey.target >= 0 && userKey.target == host.getMixTarget();

    if (userKey.kind == UserKey::Kind::record)
        return engine.recorder.isRecording();

    return false;
}

void UserKeyCommands::refreshUserKeyViews()
{
    userKeysBar.refresh();

    // A key edit can switch plug-ins and sends: the strips show both.
    host.refreshAfterKeyEdit();

    // The pointer turns null by itself when the editor is deleted, so a closed editor is skipped.
    if (auto* editor = userKeyEditor.getComponent())
        editor->repaint();
}

//==============================================================================
void UserKeyCommands::checkUserKeyLearning()
{
    // Runs before each MIDI message is used. Learning stops when the editor is gone, has been
    // opened for another key, or sits in a hidden window; otherwise a forgotten learning would
    // swallow the next message.
    const auto learning = userKeyMidiLearn.load();

    if (learning < 0)
        return;

    auto* editor = userKeyEditor.getComponent();
    auto* window = editor != nullptr ? editor->getTopLevelComponent() : nullptr;

    if (editor == nullptr || editor->getKeyIndex() != learning || window == nullptr || ! window->isVisible())
        userKeyMidiLearn = -1;
}

void UserKeyCommands::closeUserKeyEditor()
{
    userKeyMidiLearn = -1;
    // The watch ends before the editor is deleted below, so it isn't left on a component that is
    // going away.
    userKeyEditorWatch.watch (nullptr);

    // The editor works on the engine: its dialog never outlives the window.
    if (auto* editor = userKeyEditor.getComponent())
    {
        // The dialog owns the editor as its content, so deleting the dialog deletes both. Only an
        // editor outside a dialog is deleted by itself.
        if (auto* dialog = editor->findParentComponentOfClass<juce::DialogWindow>())
            delete dialog;
        else
            delete editor;
    }
}

void UserKeyCommands::showUserKeyEditor (int key)
{
    // An index outside the keys opens the nearest one instead of failing.
    key = juce::jlimit (0, UserKeys::numKeys - 1, key);

    // One editor at a time: the open one's dialog closes, and its learning with it.
    if (auto* open = userKeyEditor.getComponent())
        if (auto* window = dynamic_cast<juce::DialogWindow*> (open->getTopLevelComponent()))
            window->exitModalState (0);

    userKeyMidiLearn = -1;

    // Learning takes whatever message arrives first that fits, so the inputs are opened before the
    // editor can start it.
    host.enableAllMidiInputs();

    auto editor = std::make_unique<UserKeyEditor> (engine, key);
    userKeyEditor = editor.get();

    juce::WeakReference<UserKeyCommands> self (this);
    // The editor's callbacks hold a weak reference, as the dialog lives on its own and may call
    // when this object is gone.
    editor->onChange = [self] {
        if (self != nullptr)
            self->refreshUserKeyViews();
    };
    // Works as a switch: asking for the key that is already learning stops it, and asking for
    // another moves the learning there.
    editor->onLearn = [self] (int learnKey) {
        if (self != nullptr)
            self->userKeyMidiLearn = self->userKeyMidiLearn == learnKey ? -1 : learnKey;
    };
    editor->isLearning = [self, key] { return self != nullptr && self->userKeyMidiLearn == key; };

    // Only the newest editor is watched, so its going ends the learning.
    userKeyEditorWatch.onGone = [this] (juce::Component&) { userKeyMidiLearn = -1; };
    userKeyEditorWatch.watch (editor.get());

    orvel::telemetry::Session::countFeature ("user_key_setup");

    // Ownership passes to the dialog options below, which empties the unique pointer; this plain
    // one is kept to set onDone once the dialog exists.
    auto* editorView = editor.get();
    juce::DialogWindow::LaunchOptions options;
    // Keys count from 0 inside and from 1 in the title, so key 0 is shown as "User Key 1".
    options.dialogTitle = "User Key " + juce::String (key + 1);
    options.dialogBackgroundColour = juce::Colour (orvelui::skinColour (editorBackground));
    options.content.setOwned (editor.release());
    options.componentToCentreAround = &window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;

    // A safe pointer, because the dialog deletes itself when it closes and onDone below may still
    // hold it.
    juce::Component::SafePointer<juce::DialogWindow> dialog (openWindows.keep (options.launchAsync()));

    if (dialog != nullptr)
    {
        dialog->setResizeLimits (editorMinWidth, editorMinHeight, editorMaxWidth, editorMaxHeight);
        dialog->centreAroundComponent (&window, dialog->getWidth(), dialog->getHeight());
    }

    // Set after the launch because it needs the dialog. Learning stops first, then the dialog is
    // told to close if it still exists.
    editorView->onDone = [self, dialog] {
        if (self != nullptr)
            self->userKeyMidiLearn = -1;

        if (dialog != nullptr)
            dialog->exitModalState (0);
    };
}

} // namespace tarvik
