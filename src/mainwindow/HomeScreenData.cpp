// What the home screen shows: the audio status, the last mix, the recent
// sessions and the name it greets, and the dialog that sets that name.
#include "mainwindow/HomeScreen.h"

#include "engine/AudioEngine.h"
#include "mainwindow/AudioDevices.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/SessionCommands.h"
#include "platform/LogonName.h"
#include "routing/RoutingState.h"

namespace tarvik
{
namespace
{
/** A path that names a file, not a folder. */
bool isExistingFile (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}

/** Control characters out, runs of white space as one space, trimmed. */
juce::String cleanName (const juce::String& text)
{
    juce::String cleaned;

    // Each control or white-space character becomes a space rather than vanishing, so the words on
    // either side of a tab or line break stay apart.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The cast keeps both arms a juce_wchar. With a plain ' ' the result could become an int,
        // and += would then append its digits instead of the character.
        cleaned += (c < 0x20 || c == 0x7f || juce::CharacterFunctions::isWhitespace (c)) ? juce::juce_wchar (' ') : c;
    }

    // One pass only shortens a run: three spaces become two. It repeats until no pair is left, so
    // "Mia", three spaces, "Lou" ends as "Mia Lou".
    while (cleaned.contains ("  "))
        cleaned = cleaned.replace ("  ", " ");

    return cleaned.trim();
}
} // namespace

//==============================================================================
void HomeScreen::refreshWelcome()
{
    homeScreen.setUserName (getUserName());
    homeScreen.setDeskMode (engine.getRoutingMode() != RoutingMode::mixed);
    homeScreen.setLastSession (makeLastSession());

    auto recent = SessionCommands::readRecentSessions (settings());
    const auto& sessionFile = sessions.getCurrentSessionFile();

    // The current file is the Continue card, not a recent tile.
    if (isExistingFile (sessionFile))
        recent.removeString (sessionFile.getFullPathName());

    homeScreen.setRecentSessions (recent);
    // JUCE calls resized by itself only when the size changes, and new contents leave the size as
    // it was.
    homeScreen.resized();
    homeScreen.repaint();
    refreshWelcomeAudio();
}

WelcomeView::LastSession HomeScreen::makeLastSession() const
{
    // Without an app data folder the autosave path is not asked for; the empty File then counts as
    // no autosave below.
    const auto autosave = context.appDataFolder == juce::File() ? juce::File() : sessions.getAutosaveFile();
    const auto& sessionFile = sessions.getCurrentSessionFile();
    const bool haveSession = isExistingFile (sessionFile);
    const bool haveAutosave = isExistingFile (autosave);

    WelcomeView::LastSession last;
    // A closed session makes the card available even with no file on disk; modifiedMs then keeps
    // its initial value.
    last.available = haveSession || haveAutosave || sessions.isSessionClosed();
    last.title = haveSession ? sessionFile.getFileNameWithoutExtension() : juce::String ("Your last mix");
    last.channelCount = engine.channelsInUse.load();

    if (engine.sceneManager != nullptr)
    {
        last.sceneCount = engine.sceneManager->getNumScenes();

        if (auto* scene = engine.sceneManager->getScene (engine.sceneManager->getCurrentIndex()))
            last.sceneName = scene->name;
    }

    // An existing session file gives the time, as it gave the title, even when the autosave is
    // newer.
    if (haveSession)
        last.modifiedMs = sessionFile.getLastModificationTime().toMilliseconds();
    else if (haveAutosave)
        last.modifiedMs = autosave.getLastModificationTime().toMilliseconds();

    return last;
}

juce::StringArray HomeScreen::deviceDisplayNames (const juce::StringArray& keys)
{
    // The split is at the first bar, so a device name may hold bars itself: "T|A|B" gives "A|B".
    auto namePart = [] (const juce::String& key) {
        return key.contains ("|") ? key.fromFirstOccurrenceOf ("|", false, false) : juce::String();
    };

    juce::StringArray names;

    for (const auto& key : keys)
    {
        const auto name = namePart (key);
        int sameName = 0;

        // The count includes the key itself, so 1 means the name is unique. "ASIO|Desk",
        // "WASAPI|Desk" and "ASIO|Box" give "Desk (ASIO)", "Desk (WASAPI)" and "Box", one name per
        // key in the same order.
        for (const auto& other : keys)
            if (namePart (other) == name)
                ++sameName;

        names.add (sameName > 1 ? name + " (" + key.upToFirstOccurrenceOf ("|", false, false) + ")" : name);
    }

    return names;
}

void HomeScreen::refreshWelcomeAudio()
{
    showWelcomeAudio (audioDevices.homeScreenDeviceKeys());
}

void HomeScreen::showWelcomeAudio (const juce::StringArray& deviceKeys)
{
    WelcomeView::AudioStatus status;
    status.deviceKeys = deviceKeys;
    // This must come before the names are made: a key listed twice would count as a shared name
    // and get its type added for nothing.
    status.deviceKeys.removeDuplicates (false);
    status.deviceNames = deviceDisplayNames (status.deviceKeys);

    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
    {
        status.currentDeviceKey = audioDevices.makeCurrentDeviceKey();
        status.sampleRates = device->getAvailableSampleRates();
        status.currentSampleRate = device->getCurrentSampleRate();
        status.bufferSizes = device->getAvailableBufferSizes();
        status.currentBufferSize = device->getCurrentBufferSizeSamples();
        status.inputCount = juce::jmin (routing::maxDeviceChannels, device->getInputChannelNames().size());
        status.outputCount = juce::jmin (routing::maxDeviceChannels, device->getOutputChannelNames().size());
        status.latencyMs = engine.chains().getLatencyMs();

        // The first problem found wins, so a stopped device is reported as such even if it also
        // has no inputs.
        if (! device->isOpen())
            status.problem = "the device isn't running";
        else if (status.inputCount == 0)
            status.problem = "the device has no inputs";
    }
    else if (status.deviceKeys.isEmpty())
    {
        // With devices to pick from but none open, no problem is set.
        status.problem = "no audio device found";
    }

    homeScreen.setAudioStatus (status);
}

//==============================================================================
juce::String HomeScreen::chooseGreetingName (const juce::String& stored, const juce::String& logon)
{
    // The second trim is for the cut: when character 30 is a space, it would be left at the end.
    const auto typed = cleanName (stored).substring (0, maxUserNameLength).trim();

    if (typed.isNotEmpty())
        return typed;

    // The cut comes before the cleaning, which so works on 255 characters at most.
    const auto whole = cleanName (logon.substring (0, 255));
    const auto word = whole.upToFirstOccurrenceOf (" ", false, false).trim();

    // A logon name of one word is taken for an account name, not a person's: "mlou" gives no name,
    // "Mia Lou" gives "Mia". A first word that starts with a digit is refused too.
    if (word.isEmpty() || word.equalsIgnoreCase (whole) || ! juce::CharacterFunctions::isLetter (word[0]))
        return {};

    // Only the whole first word is compared, in any case: "Admin Desk" gives no name, while "Macy
    // Lou" still gives "Macy".
    for (const char* refused : { "apple", "admin", "administrator", "user", "owner", "mac", "pc", "root", "guest" })
        if (word.equalsIgnoreCase (refused))
            return {};

    return word.substring (0, maxUserNameLength);
}

juce::String HomeScreen::getUserName() const
{
    // The logon name is fetched even when a stored name wins, since both are arguments.
    return chooseGreetingName (settings().getValue ("userName"),
                               logonNameSource != nullptr ? logonNameSource() : platform::logonName());
}

void HomeScreen::setLogonNameSource (std::function<juce::String()> source)
{
    logonNameSource = std::move (source);
}

void HomeScreen::showNameDialog()
{
    juce::WeakReference<HomeScreen> safeThis (this);
    // The box starts with the name now greeted, so saving it unchanged stores a name that came
    // from the logon.
    dialogs().askLabelledText ("Your name", "What should the welcome page call you?", "name", "First name",
                               getUserName(), "Save", "Cancel", [safeThis] (int result, const juce::String& text) {
                                   if (safeThis != nullptr)
                                       safeThis->saveUserNameFromDialog (result, text);
                               });
}

void HomeScreen::saveUserNameFromDialog (int result, const juce::String& text)
{
    if (result != 1)
        return;

    // An empty name is stored too: the greeting goes back to the logon name.
    settings().setValue ("userName", text.trim().substring (0, maxUserNameLength).trim());
    // The name is read back through getUserName, not taken from the text, so the greeting gets the
    // same cleaning and fallback as at the next refresh.
    homeScreen.setUserName (getUserName());
}

} // namespace tarvik
