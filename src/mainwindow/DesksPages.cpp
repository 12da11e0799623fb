// The desk pages around the one-action switch: the desk network panel in its
// dialog, the desk guide, and the strip naming and matching the panel asks for.
#include "mainwindow/Desks.h"

#include "mainwindow/Channels.h"
#include "mainwindow/DialogSteps.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/RouteBanner.h"

#include "desks/DeskFactory.h"
#include "desks/DeskFound.h"
#include "engine/AudioEngine.h"
#include "routing/DeskGuide.h"
#include "routing/DeviceRouting.h"
#include "routing/EngineRouting.h"
#include "setup/DeskGuideView.h"
#include "setup/DeskSettings.h"
#include "telemetry/Session.h"
#include "ui/Theme.h"
#include "views/ChannelStripView.h"

namespace tarvik
{

namespace
{
// Banner times in seconds. The refusals below, and a match that leaves notes, pass 0 instead of
// one of these.
constexpr int resultSeconds = 12;
constexpr int namedSeconds = 15;
constexpr int matchedSeconds = 15;
constexpr int guideMinWidth = 320, guideMinHeight = 400, guideMaxSize = 4096;

const char* const chooseDeskHeadline = "Choose the desk in Audio settings";

// Both ways a desk name reaches a strip, nameStripsFromDesk and matchDesk, pass through here
// before the name is stored or handed on.
juce::String cleanStripName (const juce::String& name)
{
    // Names come off the network; some drivers pass them on as the desk sent them.
    return remote::cleanDeskText (name);
}

// Uses the same page numbers as toPanelPage, so a new page needs a case in both. Any number
// outside 1 to 3, 0 included, counts as the network page.
juce::String pageFeature (int page)
{
    switch (page)
    {
        case 1: return "desk_mirror";
        case 2: return "desk_push";
        case 3: return "desk_names";
        default: return "page_desk_network";
    }
}

WingPanel::Page toPanelPage (int page)
{
    switch (page)
    {
        case 1: return WingPanel::Page::mirror;
        case 2: return WingPanel::Page::push;
        case 3: return WingPanel::Page::names;
        default: return WingPanel::Page::network;
    }
}

// The dialog takes ownership of the content, so a raw pointer a caller took beforehand is good
// only while the dialog lives. The launch does not wait for the dialog to close, and JUCE deletes
// the dialog once it is dismissed, which is why callers keep it in a SafePointer.
juce::DialogWindow* launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title, bool resizable,
                                  juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (content.release());
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    return options.launchAsync();
}
} // namespace

// The endings are tested in turn and the first match decides. A title with none of them leaves the
// setting as it was and only shows the banner.
void Desks::onDeskPanelResult (const juce::String& title, const juce::String& message, bool ok)
{
    // The title's last words say what the desk does now; "desk only" and
    // "restored" both mean the computer is out of the path.
    if (title.endsWith ("desk only"))
        settings.setValue ("remote.deskThrough", juce::String());
    else if (title.endsWith ("through Orvel Rack") || title.endsWith ("set up"))
        settings.setValue ("remote.deskThrough", true);
    else if (title.endsWith ("restored"))
        settings.setValue ("remote.deskThrough", juce::String());

    banner.show (ok ? RouteBanner::good : RouteBanner::problem, title, message, {}, resultSeconds);
}

juce::DialogWindow* Desks::showDeskNetworkPage (int page, const juce::String& family)
{
    // The copy keeps the caller's family unchanged when an empty one is filled in. Being
    // non-const, it also selects the other overload; passing family itself would call this one
    // again without end.
    auto chosen = family;
    return showDeskNetworkPage (page, chosen);
}

juce::DialogWindow* Desks::showDeskNetworkPage (int page, juce::String& family)
{
    if (family.isEmpty())
        family = currentDeskFamily();

    // Kept for the panel's later calls: matchDesk and nameStripsFromDesk test the audio device
    // against this family, as they are given none of their own.
    deskFamily = family;
    orvel::telemetry::Session::countFeature (pageFeature (page));

    // Stays 0 when the audio device is not this desk's link. The local hides the member of the
    // same name inside this method.
    int channels = 0;

    if (isDeskOnAudioDevice (family))
    {
        int inputs = 0, outputs = 0;
        host.getDeviceChannelCounts (inputs, outputs);
        // A channel needs both an input and a return, so the smaller count is the limit: 48 inputs
        // and 32 outputs give 32.
        channels = juce::jmin (inputs, outputs);
    }

    auto panel = std::make_unique<WingPanel> (settings, channels, remote::makeDesk (family), deskNetwork);
    panel->page = toPanelPage (page);
    // Taken before the panel moves into the dialog, because the callbacks below are set after the
    // launch, when there is a dialog for onClose to close.
    auto* view = panel.get();

    juce::Component::SafePointer<juce::DialogWindow> dialog (
        keepDeskDialog (launchDialog (std::move (panel), family == "X32" ? "X32 / M32" : "WING", false, host.window())));

    // The callbacks live in the panel, which may still call when this object is gone; each one
    // tests the weak reference first.
    const juce::WeakReference<Desks> self (this);

    view->onClose = makeCloseDialogStep (dialog);
    view->onResult = [self] (const juce::String& title, const juce::String& message, bool ok) {
        if (self != nullptr)
            self->onDeskPanelResult (title, message, ok);
    };
    view->onMatchStrips = [self] (const std::vector<wing::Strip>& strips) {
        if (self != nullptr)
            self->matchDesk (strips);
    };
    // This one has to answer, so without the owner it gives an empty list.
    view->getAppStrips = [self] {
        return self != nullptr ? self->provideDeskStrips() : std::vector<wing::Strip>();
    };
    view->onNameStrips = [self] (const std::map<int, juce::String>& names) {
        if (self != nullptr)
            self->nameStripsFromDesk (names);
    };

    return dialog.getComponent();
}

bool Desks::isDeskOnAudioDevice (const juce::String& family) const
{
    const auto info = host.identifyDevice (host.currentDeviceKey());

    if (family == "X32")
        return info.model == "X32" || info.model == "M32";

    // Here only the kind of driver counts, not the model: the network driver need not name the
    // desk behind it.
    if (family == "WING card")
        return info.kind == InterfaceKind::network;

    return info.model == family;
}

// The device in use wins over the stored family, which is read only when the device is none of the
// known desks. The result is one of the names isDeskOnAudioDevice tests for, or the stored family
// as it stands.
juce::String Desks::currentDeskFamily() const
{
    const auto info = host.identifyDevice (host.currentDeviceKey());

    if (info.model == "WING")
        return "WING";

    if (info.model == "X32" || info.model == "M32")
        return "X32";

    const auto stored = getDeskFamily (settings);

    // A stored "WING" on a network driver becomes "WING card", since isDeskOnAudioDevice would
    // compare plain "WING" with the driver's model. A stored "X32" is returned unchanged.
    if (info.kind == InterfaceKind::network && stored.startsWith ("WING"))
        return "WING card";

    return stored;
}

juce::DialogWindow* Desks::showDeskGuide()
{
    orvel::telemetry::Session::countFeature ("page_desk_guide");

    auto info = host.identifyDevice (host.currentDeviceKey());
    int inputs = 0, outputs = 0;
    host.getDeviceChannelCounts (inputs, outputs);
    // With 8 inputs and 6 outputs the note promises channels 1 to 6; with either count at 0 it
    // asks for the device first.
    const auto n = juce::jmin (inputs, outputs);

    const auto note = n <= 0
                          ? juce::String ("Choose the desk in Audio settings first. Orvel Rack then routes channel N in on input N and back on output N.")
                          : "Orvel Rack's side is done: channel N comes in on input N and goes back on output N (1 to " + juce::String (n)
                                + "), before the fader, with its plugins. Only the desk is left.";

    // A device nobody recognises may still be a desk the user named: guide it
    // as a desk called by its device name.
    if (info.kind == InterfaceKind::generic)
    {
        // Built afresh, so nothing but the kind and the device name reaches the guide.
        InterfaceInfo madeUp;
        madeUp.kind = InterfaceKind::desk;
        madeUp.model = deviceNameOfKey (host.currentDeviceKey());
        info = madeUp;
    }

    auto view = std::make_unique<DeskGuideView> (getDeskGuide (info), note);
    auto* guideView = view.get();
    auto* window = keepDeskDialog (launchDialog (std::move (view), "Desk setup", true, host.window()));

    if (window != nullptr)
        window->setResizeLimits (guideMinWidth, guideMinHeight, guideMaxSize, guideMaxSize);

    juce::Component::SafePointer<juce::DialogWindow> dialog (window);
    guideView->onDone = makeCloseDialogStep (dialog);

    return window;
}

juce::DialogWindow* Desks::keepDeskDialog (juce::DialogWindow* dialog)
{
    // Dialogs closed since the last call have left null pointers here; they are removed first so
    // that the list does not grow with every page opened.
    deskDialogs.erase (std::remove_if (deskDialogs.begin(), deskDialogs.end(), [] (const auto& d) { return d == nullptr; }),
                       deskDialogs.end());

    if (dialog != nullptr)
        deskDialogs.emplace_back (openWindows.keep (dialog));

    return dialog;
}

// Entries of dialogs already closed are null, and deleting null does nothing. Deleting a dialog
// nulls its entry but does not shorten the list, so the loop stays valid; the list is emptied
// afterwards.
void Desks::closeDeskDialogs()
{
    // The window owns its dialogs: none outlives it or the settings it uses.
    for (auto& dialog : deskDialogs)
        delete dialog.getComponent();

    deskDialogs.clear();
}

std::vector<wing::Strip> Desks::deskStrips() const
{
    auto strips = collectDeskChannels (engine);

    for (auto& strip : strips)
    {
        // The engine counts from 0 and the desk pages from 1: input 0 goes out as 1. matchDesk
        // takes the same step back.
        ++strip.input;
        ++strip.output;
    }

    return strips;
}

std::vector<wing::Strip> Desks::provideDeskStrips() const
{
    return deskStrips();
}

void Desks::nameStripsFromDesk (const std::map<int, juce::String>& namesByInput)
{
    if (! isDeskOnAudioDevice (deskFamily))
    {
        banner.show (RouteBanner::problem, chooseDeskHeadline,
                     "Strip names come from what each one hears from the desk. Orvel Rack isn't on the desk's USB / card yet.",
                     { { "Audio settings", [this] { host.showAudioSettings(); } } }, 0);
        return;
    }

    int named = 0;

    for (const auto channel : host.getStripChannels())
    {
        // Must come before getUnchecked, which does not test the index in a release build.
        if (channel < 0 || channel >= engine.channels.size())
            continue;

        auto& record = *engine.channels.getUnchecked (channel);
        const auto stereo = record.stereo.load();
        const auto chosenInput = record.input.load();
        // A negative input means the strip listens to the input of its own number: channel 4 with
        // -1 hears input 4, which the desk's map holds under 5.
        const auto input = chosenInput < 0 ? channel : chosenInput;

        auto found = namesByInput.find (input + 1);

        // A stereo strip also hears the next input. One on input 4 looks under 5 first and, if
        // nothing is there, under 6.
        if (found == namesByInput.end() && stereo)
            found = namesByInput.find (input + 2);

        if (found == namesByInput.end())
            continue;

        auto name = cleanStripName (found->second);

        // A pair found under its right side would otherwise carry that side's name: "Keys R"
        // becomes "Keys". A mono strip keeps the ending.
        if (stereo && name.endsWith (" R"))
            name = name.dropLastCharacters (2).trimEnd();

        // A desk channel without a name tells nothing: the strip keeps its own.
        if (name.isEmpty())
            continue;

        record.name = name;
        ++named;

        // The name is already in the engine's record, so a channel without a strip on screen is
        // still named and counted.
        if (auto* strip = host.findChannelStrip (channel))
            strip->refreshRouting();
    }

    host.refreshChainList();

    banner.show (RouteBanner::good, "Named " + juce::String (named) + " strips from the desk",
                 "Strips listening to a USB out with no desk channel behind it keep their names.",
                 { { "Colour them by name", [this] { channels.colourAllByName(); } } }, namedSeconds);
}

void Desks::matchDesk (const std::vector<wing::Strip>& strips)
{
    if (! isDeskOnAudioDevice (deskFamily))
    {
        banner.show (RouteBanner::problem, chooseDeskHeadline,
                     "Orvel Rack isn't on the desk's USB / card (for a WING card: the SoundGrid or Dante driver), so its strips can't "
                     "listen to it yet. Choose it in Audio settings, then match Orvel Rack to the desk again.",
                     { { "Audio settings", [this] { host.showAudioSettings(); } } }, 0);
        return;
    }

    int inputs = 0, outputs = 0;
    host.getDeviceChannelCounts (inputs, outputs);

    // A routing tree leaves out names, pairs, output widths and desk channels,
    // all of which matching sets: Undo puts back the whole snapshot instead.
    host.setRoutingUndo (makeRoutingTree (engine));
    // Must be captured before matchStripsToDesk changes the engine. The Undo action shares this
    // one state rather than holding a copy of its own.
    const auto before = std::make_shared<const RoutingState> (captureRoutingState (engine));

    std::vector<wing::Strip> zeroBased;
    zeroBased.reserve (strips.size());

    // Each strip is taken by value because the caller's list is const. Desk input 1 becomes 0, as
    // the engine counts.
    for (auto strip : strips)
    {
        strip.name = cleanStripName (strip.name);
        --strip.input;
        --strip.output;
        zeroBased.push_back (strip);
    }

    const auto result = matchStripsToDesk (engine, zeroBased, inputs, outputs);
    host.rebuildStrips();
    host.rememberDeviceRouting();

    auto detail = result.summary;

    if (! result.notes.isEmpty())
        detail << "  " << result.notes.joinIntoString ("  ");

    // Any note turns the banner into a problem and its time to 0, instead of the 15 seconds of a
    // match without notes.
    const auto clean = result.notes.isEmpty();
    banner.show (clean ? RouteBanner::good : RouteBanner::problem, "Orvel Rack matches the desk", detail,
                 { { "Undo", [this, before] {
                     // A banner shown on the way deletes this action: keep the snapshot alive.
                     const auto keep = before;
                     undoDeskMatch (*keep);
                 } } }, clean ? matchedSeconds : 0);
}

void Desks::undoDeskMatch (const RoutingState& before)
{
    // The engine gets its old state first, since the strips and the remembered device routing are
    // both renewed after it. The change message reaches its listeners later, from the message
    // loop, so the strips are rebuilt here directly.
    storeRoutingState (engine, before);
    engine.sendChangeMessage();
    host.rebuildStrips();
    // The device keeps the routing in force, not the match that was taken back.
    host.rememberDeviceRouting();
}

} // namespace tarvik
