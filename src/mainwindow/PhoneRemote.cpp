// The phone remote: its PIN, its state text, its actions and the channel
// detail of the phone's channel sheet.
#include "mainwindow/PhoneRemote.h"

#include "engine/AudioEngine.h"
#include "engine/chains/PluginSlot.h"
#include "engine/scenes/SceneManager.h"
#include "mainwindow/Desks.h"
#include "mainwindow/RouteBanner.h"
#include "mainwindow/SafeMode.h"
#include "mainwindow/VolunteerLock.h"
#include "platform/SettingsValues.h"
#include "plugins/PluginControlDispatch.h"
#include "plugins/SandboxedPlugin.h"
#include "setup/DeskSwitch.h"
#include "telemetry/Session.h"
#include "views/InsertSlotView.h"

#include <cmath>
#include <limits>

namespace tarvik
{

namespace
{
    // The last three bytes are the UTF-8 form of the ellipsis. They are escaped and wrapped in
    // CharPointer_UTF8 because a juce::String made from a plain char pointer expects ASCII.
    const juce::String deskSwitchingText { juce::CharPointer_UTF8 ("Switching the desk\xe2\x80\xa6") };
    const juce::String notUnderstood { "The action wasn't understood." };

    // Booleans and text are not numbers here. The framework's var would turn the text "5" into 5
    // without complaint, so the type is tested before any cast.
    bool isNumber (const juce::var& value)
    {
        return value.isInt() || value.isInt64() || value.isDouble();
    }

    // A whole JSON number in int range. The framework's var casts a double
    // out of range without a check and cuts an int64 to its low 32 bits
    // (4294967296 would read as channel 0), so both are looked at first.
    bool readWholeValue (const juce::var& value, int& out)
    {
        if (value.isInt())
        {
            out = (int) value;
            return true;
        }

        if (value.isInt64())
        {
            const auto whole = (juce::int64) value;

            // On failure the caller's value is left as it was. 4294967296 is above 2147483647, so
            // it is refused here before the cast could cut it down to 0.
            if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
                return false;

            out = (int) whole;
            return true;
        }

        if (value.isDouble())
        {
            const auto number = (double) value;

            // The finite test keeps infinity out and the floor test keeps fractions out: 3.0 reads
            // as 3, 3.5 is refused. Both int limits can be held exactly by a double, so the range
            // test is exact at its ends and the cast below can't overflow.
            if (! std::isfinite (number) || number != std::floor (number)
                || number < (double) std::numeric_limits<int>::min() || number > (double) std::numeric_limits<int>::max())
                return false;

            out = (int) number;
            return true;
        }

        return false;
    }

    bool readWhole (const juce::var& request, const char* name, int& out)
    {
        // A missing field, or a request that isn't an object, gives a void var, which is refused
        // like any other value that isn't a number.
        return readWholeValue (request[name], out);
    }

    bool readFinite (const juce::var& request, const char* name, double& out)
    {
        const auto value = request[name];

        if (! isNumber (value))
            return false;

        // The value is written before it is tested, so after a false return it may hold infinity
        // or NaN; callers must go by the return value.
        out = (double) value;
        return std::isfinite (out);
    }

    // true or false; the numbers 0 and 1 are taken too, any other value is
    // a mistake rather than a switch.
    bool readSwitch (const juce::var& value, bool& out)
    {
        if (value.isBool())
        {
            out = (bool) value;
            return true;
        }

        int whole = 0;

        // Going through the whole-number reader means 1.0 counts as 1, while 2 and 0.5 are
        // refused.
        if (readWholeValue (value, whole) && (whole == 0 || whole == 1))
        {
            out = whole == 1;
            return true;
        }

        return false;
    }

    // "on" when the request has it, else "through"; one of them is needed.
    bool readShowSwitch (const juce::var& request, bool& out)
    {
        const auto* object = request.getDynamicObject();

        if (object == nullptr)
            return false;

        // Once "on" is there it alone decides. A request with a malformed "on" and a good
        // "through" is refused rather than read from the second field.
        if (object->hasProperty ("on"))
            return readSwitch (object->getProperty ("on"), out);

        return object->hasProperty ("through") && readSwitch (object->getProperty ("through"), out);
    }
} // namespace

juce::var makeActionResult (bool ok, const juce::String& message)
{
    // The var takes shared ownership of the new object at once, so the raw pointer is good for as
    // long as the result lives and nothing has to delete it.
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("ok", ok);
    object->setProperty ("message", message);
    return result;
}

// The first state that fits wins: a slot with no processor is "offline" whatever its flags say,
// and one that is both auto-bypassed and bypassed by hand reads "auto". makeChannelDetail compares
// these words to pick its note, so a changed word must be changed there too.
juce::String pluginStatusText (const PluginSlot& slot)
{
    if (slot.processor == nullptr)
        return "offline";

    if (slot.autoBypassed.load())
        return "auto";

    return slot.bypassed.load() ? "off" : "on";
}

//==============================================================================
juce::String PhoneRemote::chooseRemotePin (const juce::String& storedText, bool& mustStore)
{
    // Only four ASCII digits make a PIN a phone can type: anything else
    // (other lengths, letters, which the server would drop and leave an
    // empty PIN nobody can match) is replaced and the new one stored.
    const auto isPin = storedText.length() == 4 && storedText.containsOnly ("0123456789");
    // The length test is needed beside the digit test, because containsOnly also accepts an empty
    // string. The PIN stays text throughout, so "0420" keeps its leading zero.
    mustStore = ! isPin;
    return isPin ? storedText : RemoteServer::makeRandomPin();
}

RemoteServer::Options PhoneRemote::remoteServerOptions()
{
    RemoteServer::Options options;
    options.listenAddress = juce::SystemStats::getEnvironmentVariable ("ORVEL_REMOTE_LISTEN", {}).trim();
    return options;
}

// Only keeps its references; nothing listens until startFromSettings or setRemoteEnabled is
// called.
PhoneRemote::PhoneRemote (Host& hostToUse, AudioEngine& engineToUse, juce::PropertySet& settingsToUse,
                          RouteBanner& bannerToUse, OpenWindows& windows, Desks& desksToUse, SafeMode& safeModeToUse)
    : host (hostToUse),
      engine (engineToUse),
      settings (settingsToUse),
      banner (bannerToUse),
      openWindows (windows),
      desks (desksToUse),
      safeMode (safeModeToUse)
{
}

void PhoneRemote::startFromSettings()
{
    bool mustStore = false;
    const auto pin = chooseRemotePin (settings.getValue ("remote.pin"), mustStore);

    if (mustStore)
        settings.setValue ("remote.pin", pin);

    // The server gets its PIN before it may be started below, so it never runs from here without
    // one.
    remoteServer.setPin (pin);

    if (platform::readSettingBool (settings, "remote.enabled", false))
        setRemoteEnabled (true);
}

juce::String PhoneRemote::getRemoteState()
{
    // The copy is made while the lock is held, so a reader on another thread can't meet
    // publishRemoteState halfway through replacing the text.
    const juce::ScopedLock sl (stateLock);
    return stateText;
}

void PhoneRemote::publishRemoteState (const juce::String& json)
{
    const juce::ScopedLock sl (stateLock);
    stateText = json;
}

bool PhoneRemote::setRemoteEnabled (bool on)
{
    // The wish is kept whatever happens, so the next start tries again.
    platform::writeSettingBool (settings, "remote.enabled", on);

    if (! on)
    {
        // The last published text stays in place after a stop; publishStatusSnapshot replaces it
        // only while the server runs.
        remoteServer.stop();
        return true;
    }

    // Asking again while it runs is a success, but neither restarts the server nor counts the
    // feature a second time.
    if (remoteServer.isRunning())
        return true;

    if (remoteServer.start())
    {
        orvel::telemetry::Session::countFeature ("remote_on");
        return true;
    }

    // The false return speaks of this attempt only: the setting stays on, so it can differ from
    // whether the server runs.
    banner.show (RouteBanner::problem, "The phone remote couldn't start",
                 "Network ports 8420-8429 are all in use on this computer.", {}, 0);
    return false;
}

//==============================================================================
StatusSnapshot PhoneRemote::buildStatusSnapshot()
{
    StatusSnapshot snapshot;
    snapshot.session = host.sessionName();

    // Without a scene manager the scene fields keep the snapshot's own defaults.
    if (auto* scenes = engine.sceneManager.get())
    {
        snapshot.sceneCount = scenes->getNumScenes();
        snapshot.sceneIndex = scenes->getCurrentIndex();

        // The index may point at no scene, so it is checked against the count before the name is
        // read.
        if (snapshot.sceneIndex >= 0 && snapshot.sceneIndex < snapshot.sceneCount)
            snapshot.sceneName = scenes->getScene (snapshot.sceneIndex)->name;

        // With three scenes and index -1 the next one is scene 0, so a show that hasn't started
        // still names its first scene. At index 2 the next would be 3, which is out of range, and
        // the name stays unset. The lower test covers an index below -1.
        if (snapshot.sceneIndex + 1 < snapshot.sceneCount && snapshot.sceneIndex + 1 >= 0)
            snapshot.nextSceneName = scenes->getScene (snapshot.sceneIndex + 1)->name;
    }

    snapshot.engineer = ! host.isVolunteerLocked();
    const auto& desk = desks.readSavedDesk();
    snapshot.deskAvailable = desk.available;
    snapshot.deskName = desk.name;
    snapshot.deskThrough = platform::readSettingBool (settings, "remote.deskThrough", true);

    // Held to 0 to 1, so readers of the snapshot needn't handle a load reported outside that
    // range.
    snapshot.cpu = juce::jlimit (0.0, 1.0, engine.deviceManager.getCpuUsage());
    snapshot.latencyMs = engine.chains().getLatencyMs();
    snapshot.setHealth (engine.deviceManager.getCurrentAudioDevice() != nullptr, engine.outputsSilenced.load(),
                        safeMode.isHoldingPluginsBack(), engine.chains().countAutoBypassed());

    const auto strips = host.getStripChannels();
    snapshot.channels.reserve ((size_t) strips.size());

    for (const auto index : strips)
    {
        const auto* channel = engine.channels[index];

        // A strip without a channel is left out, so the list can be shorter than the strips.
        // Readers must use the entry's index, not its place in the list.
        if (channel == nullptr)
            continue;

        StatusSnapshot::Channel entry;
        entry.index = index;
        entry.name = channel->name;
        entry.colour = channel->colour;
        entry.mute = channel->mute.load();
        entry.stereo = channel->stereo.load();
        entry.level = host.getMeterHold (index);
        entry.faderDb = channel->faderDb.load();
        entry.pluginCount = channel->chain.getNumSlots();
        snapshot.channels.push_back (std::move (entry));
    }

    return snapshot;
}

// One snapshot serves both the volunteer view and the phone, so the two can't disagree. The
// volunteer view gets it even with the remote off; the JSON text is made only when a running
// server could hand it out.
void PhoneRemote::publishStatusSnapshot()
{
    const auto snapshot = buildStatusSnapshot();
    host.showOnVolunteerView (snapshot);

    if (remoteServer.isRunning())
        publishRemoteState (snapshot.toJson());
}

//==============================================================================
juce::var PhoneRemote::handleRemoteAction (const juce::var& request)
{
    // Counted before the request is read, so a refused or unknown action counts as a change too.
    host.noteSessionChange(); // a plug-in control the phone set is not in the strips' view of the mix
    const auto action = request["action"].toString();

    if (action == "channel" || action == "fader" || action == "plugin" || action == "control")
        return handleRemoteChannelAction (request);

    // These two need no fields, so they skip the reading below.
    if (action == "go" || action == "back")
        return performShowAction (action);

    // Actions other than mute and desk keep these defaults and fall through to performShowAction,
    // which answers the ones it doesn't know.
    auto channel = -1;
    auto on = false;

    // Both fields must be readable before anything is muted. The switch is read as for the desk,
    // so "through" works in place of a missing "on".
    if (action == "mute" && ! (readWhole (request, "channel", channel) && readShowSwitch (request, on)))
        return makeActionResult (false, notUnderstood);

    if (action == "desk" && ! readShowSwitch (request, on))
        return makeActionResult (false, notUnderstood);

    return performShowAction (action, channel, on);
}

// The range is tested before the array is indexed, and the null test comes before the hidden flag
// is read, so the order of the tests matters. After a true answer the callers dereference the
// channel without another check.
bool PhoneRemote::isRemoteChannel (int channel) const
{
    // The hidden second half of a stereo pair is no channel of its own: its
    // flags do nothing audible and come back when the pair splits.
    return channel >= 0 && channel < engine.channelsInUse.load() && engine.channels[channel] != nullptr
           && ! engine.channels[channel]->hidden.load();
}

// The scene steps ignore channel and state, and the desk switch ignores channel. Mute checks the
// channel itself, so a direct caller needn't do so first.
juce::var PhoneRemote::performShowAction (const juce::String& action, int channel, bool state)
{
    if (action == "go" || action == "back")
    {
        auto* scenes = engine.sceneManager.get();

        // An empty scene list is refused here, so go and back are called only when there is at
        // least one scene.
        if (scenes == nullptr || scenes->getNumScenes() == 0)
            return makeActionResult (false, "There are no scenes yet");

        if (action == "go")
            scenes->go();
        else
            scenes->back();

        host.refreshStrips();
        // Read after the step, so the answer names the scene arrived at, not the one left. If the
        // index still points at no scene, the answer is a plain "Done".
        const auto current = scenes->getCurrentIndex();

        if (current >= 0 && current < scenes->getNumScenes())
            return makeActionResult (true, "Scene: " + scenes->getScene (current)->name);

        return makeActionResult (true, "Done");
    }

    if (action == "mute")
    {
        if (! isRemoteChannel (channel))
            return makeActionResult (false, "No such channel");

        auto& target = *engine.channels[channel];
        // The wanted state is stored rather than flipped, so a request that arrives twice leaves
        // the channel as the first one did.
        target.mute.store (state);

        host.refreshChannelStrip (channel);

        return makeActionResult (true, target.name + (state ? " muted" : " on"));
    }

    if (action == "desk")
    {
        // The menu's switch runs on a job of its own; two at once would race
        // on the same desk.
        if (desks.isDeskSwitchRunning())
            return makeActionResult (false, WingPanel::busyText);

        // Nothing to talk to: refused at once, without a job.
        if (! hasSavedDeskRouting (settings))
        {
            // The same reason goes to both ends: the banner on the computer and the answer on the
            // phone.
            banner.show (RouteBanner::problem, "Couldn't switch the desk", noDeskSetUpText, {}, 0);
            return makeActionResult (false, noDeskSetUpText);
        }

        // The switch runs on a desk job; the window never waits on the desk.
        // The phone's pool thread waits for the job's own answer within its
        // wait, else it answers with this one and the next state tells.
        RemoteServer::LaterAnswer::Ptr later (new RemoteServer::LaterAnswer());
        // The job and the answer returned below share this one object; that is how the job's
        // result reaches the waiting phone thread.
        desks.startDeskSwitch (state, true, later);
        return RemoteServer::withLaterAnswer (makeActionResult (true, deskSwitchingText), later);
    }

    return makeActionResult (false, "Unknown action");
}

//==============================================================================
juce::var PhoneRemote::handleRemoteChannelAction (const juce::var& request)
{
    const auto action = request["action"].toString();

    // Tested before any field is read, so a locked window gives the lock's refusal even to a
    // malformed request. The action's name alone decides whether it is still allowed.
    if (host.isVolunteerLocked() && ! volunteer::forRemoteAction (action))
        return makeActionResult (false, volunteer::refusedRemoteMessage);

    auto channel = -1;

    if (! readWhole (request, "channel", channel))
        return makeActionResult (false, notUnderstood);

    // The phone may be working from an older state, so a channel that has since gone or become the
    // hidden half of a pair is an ordinary answer here.
    if (! isRemoteChannel (channel))
        return makeActionResult (false, "That channel isn't there any more");

    auto& target = *engine.channels[channel];

    if (action == "channel")
    {
        // The sandboxed inserts' controls come from their children on the
        // remote's own pool thread; the phone's thread waits for them.
        std::vector<RemotePluginRequests::Insert> asks;
        auto result = makeActionResult (true, {});
        // This call also fills asks, with one entry for each sandboxed insert whose controls are
        // still to be fetched, so it has to run before asks is tested.
        result.getDynamicObject()->setProperty ("channel", makeChannelDetail (channel, asks));

        if (asks.empty())
            return result;

        RemoteServer::LaterAnswer::Ptr later (new RemoteServer::LaterAnswer());
        // A deep copy is needed: the asks share the insert objects inside result and fill them on
        // another thread. The copy keeps the empty control lists and can be sent as the early
        // answer while that goes on.
        const auto now = result.clone();
        // The deadline is a reading of the millisecond counter, not a duration: the time now plus
        // the budget.
        remoteRequests.fillControls (result, std::move (asks),
                                      juce::Time::getMillisecondCounter() + (juce::uint32) remoteActionBudgetMs, later);
        return RemoteServer::withLaterAnswer (now, later);
    }

    if (action == "fader")
    {
        double db = 0.0;

        if (! readFinite (request, "db", db))
            return makeActionResult (false, notUnderstood);

        // Held to the range -60 to +10 dB: a request for 25 stores 10, one for -200 stores -60.
        target.faderDb.store (juce::jlimit (-60.0f, 10.0f, (float) db));

        host.refreshChannelStrip (channel);

        return makeActionResult (true, {});
    }

    // "plugin" and "control": every field is read before anything changes.
    auto slotIndex = -1;
    // The starting values are never acted on for the action that needs the field: each is
    // overwritten below or the request is refused.
    auto on = true;
    auto id = -1;
    double value = 0.0;

    if (! readWhole (request, "slot", slotIndex))
        return makeActionResult (false, notUnderstood);

    // Only "on" is read here; "through" does not stand in for it as it does for mute and desk.
    if (action == "plugin" && ! readSwitch (request["on"], on))
        return makeActionResult (false, notUnderstood);

    if (action == "control" && ! (readWhole (request, "id", id) && readFinite (request, "value", value)))
        return makeActionResult (false, notUnderstood);

    // A slot emptied since the phone drew its sheet shows up as null and gets its own answer.
    auto* slot = target.getSlot (slotIndex);

    if (slot == nullptr)
        return makeActionResult (false, "That plugin isn't there any more");

    const auto pluginName = slot->description.name;

    if (action == "plugin")
    {
        // These tests apply to switching on only, so a plug-in that crashed or isn't loaded can
        // still be switched off.
        if (on)
        {
            // Asked before the processor test, so a crashed plug-in that also has no processor is
            // reported as stopped, which tells the user to restart it.
            if (slot->isCrashedOrHung())
                return makeActionResult (false, pluginName + " stopped working. Restart it on the computer.");

            if (slot->processor == nullptr)
                return makeActionResult (false, pluginName + " isn't loaded on this computer.");

            if (slot->autoBypassed.load())
            {
                // The block count and the reason are cleared before the flag, so a thread that
                // sees the automatic bypass lifted also sees a fresh count, not the one that led
                // to the bypass.
                slot->overloadBlocks.store (0);
                slot->autoBypassReason.store (autoBypassNone);
                slot->autoBypassed.store (false);
            }
        }

        slot->bypassed.store (! on);
        // Follows the flag changes, so the compensation is worked out from the new bypass state
        // and not from the one before.
        engine.mixer().updateLatencyCompensation();
        host.refreshStrips();
        return makeActionResult (true, pluginName + (on ? " on" : " off"));
    }

    // "control"
    if (slot->processor == nullptr)
        return makeActionResult (false, pluginName + " isn't loaded on this computer.");

    auto& processor = *slot->processor;
    juce::String text;

    // A plug-in that hung or is being left alone for now is refused before any attempt to reach
    // it, so this request can't wait on it.
    if (slot->isCrashedOrHung() || remoteRequests.isQuiet (&processor))
        return makeActionResult (false, "That control isn't there any more");

    // A sandboxed plug-in's child is asked on the remote's own pool thread.
    if (slot->sandboxed != nullptr)
    {
        auto set = slot->sandboxed->makeControlSet();

        if (set == nullptr)
            return makeActionResult (false, "That control isn't there any more");

        RemoteServer::LaterAnswer::Ptr later (new RemoteServer::LaterAnswer());
        // The control set is moved into the request, so it must not be used here afterwards. The
        // processor's address is the same key that isQuiet is asked with above.
        remoteRequests.setControl (&processor, std::move (set), id, (float) value, later);
        // The early answer is a refusal, unlike the desk switch's: if the child doesn't answer in
        // time, the phone isn't told that the control was set.
        return RemoteServer::withLaterAnswer (makeActionResult (false, "That control isn't there any more"), later);
    }

    // A plug-in in this process is set directly, so its answer is complete at once and needs no
    // later one.
    const auto ok = setPluginControl (processor, id, (float) value, text);

    if (! ok)
        return makeActionResult (false, "That control isn't there any more");

    auto result = makeActionResult (true, {});
    // The text goes back with the answer, so the phone can show the plug-in's own wording for the
    // new value.
    result.getDynamicObject()->setProperty ("text", text);
    return result;
}

// The channel must have passed isRemoteChannel, as it is dereferenced unchecked. Entries are added
// to asks, never removed, and each keeps a share of its insert object, so what is fetched later
// lands in the detail returned here.
juce::var PhoneRemote::makeChannelDetail (int channel, std::vector<RemotePluginRequests::Insert>& asks)
{
    auto& target = *engine.channels[channel];
    auto* detail = new juce::DynamicObject();
    juce::var result (detail);
    detail->setProperty ("i", channel);
    detail->setProperty ("name", target.name);
    detail->setProperty ("colour", toRemoteColour (target.colour));
    detail->setProperty ("fader", roundForRemote (target.faderDb.load(), 10.0));
    detail->setProperty ("mute", target.mute.load());
    detail->setProperty ("stereo", target.stereo.load());
    // The chain's fxOff flag is sent as it stands, so true means off.
    detail->setProperty ("all", target.chain.fxOff.load());

    juce::Array<juce::var> inserts;

    for (int index = 0; index < target.chain.getNumSlots(); ++index)
    {
        auto* slot = target.getSlot (index);

        if (slot == nullptr)
            continue;

        auto* insert = new juce::DynamicObject();
        juce::var insertVar (insert);
        const auto status = pluginStatusText (*slot);
        // The slot's own number is sent, not its place in the list. With slot 1 empty the phone
        // gets 0 and 2, and a later "plugin" or "control" request finds the right slot with them.
        insert->setProperty ("slot", index);
        insert->setProperty ("name", slot->description.name);
        insert->setProperty ("status", status);

        // The note explains only the states the user didn't choose: the reason for an automatic
        // bypass, or the slot's message when it is offline, with a general text if that is empty.
        if (status == "auto")
            insert->setProperty ("note", autoBypassText (slot->autoBypassReason.load()));
        else if (status == "offline")
            insert->setProperty ("note", slot->message.isNotEmpty() ? slot->message : juce::String ("Not loaded on this computer"));
        else
            insert->setProperty ("note", juce::String());

        // Set to an empty list first, so the field is there for inserts whose controls are never
        // read and in the early answer for those still being fetched.
        insert->setProperty ("controls", juce::var { juce::Array<juce::var>() });

        // A plug-in in the process lists its controls at once; a sandboxed
        // one's child is asked later, off this thread, unless it stopped or
        // missed a wait a short while ago.
        if (slot->processor != nullptr && ! slot->isCrashedOrHung() && ! remoteRequests.isQuiet (slot->processor.get()))
        {
            if (slot->sandboxed == nullptr)
                insert->setProperty ("controls", controlsToJson (getPluginControls (*slot->processor)));
            else if (auto fetch = slot->sandboxed->makeControlsFetch())
                asks.push_back ({ insertVar, slot->processor.get(), std::move (fetch) });
        }

        inserts.add (insertVar);
    }

    detail->setProperty ("plugins", inserts);
    return result;
}

} // namespace tarvik
