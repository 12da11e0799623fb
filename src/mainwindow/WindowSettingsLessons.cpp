// The lessons of the learn panel for this version, in the order they show.
#include "mainwindow/WindowSettings.h"

namespace tarvik
{
namespace
{
    // Turns plain literals into one Lesson that owns its text: each pointer is copied into a
    // juce::String, so nothing refers to the arguments once the call returns. The steps come as an
    // initializer list, so a lesson can have however many it needs, and isNew stays false unless a
    // caller passes true as the last argument.
    orvelui::Lesson lesson (const char* title, const char* summary, std::initializer_list<const char*> steps, bool isNew = false)
    {
        orvelui::Lesson l;
        // Decoded explicitly as UTF-8, because juce::String's plain const char* constructor
        // expects ASCII only; a dash or accented letter added to a lesson later would otherwise
        // come out garbled.
        l.title = juce::String (juce::CharPointer_UTF8 (title));
        l.summary = juce::String (juce::CharPointer_UTF8 (summary));

        // List order becomes step order. Literals with no comma between them are joined before
        // this loop sees them, so a forgotten comma merges two steps into one without an error.
        for (const auto* step : steps)
            l.steps.add (juce::String (juce::CharPointer_UTF8 (step)));

        // Assigned on every call, so the flag never depends on what Lesson itself starts with.
        l.isNew = isNew;
        return l;
    }
}

// Builds the whole list afresh on each call and keeps no state; showLearn calls it each time it
// opens the panel. The isNew flags are set by hand here and are not worked out from the
// "learn.seen" setting.
std::vector<orvelui::Lesson> WindowSettings::buildLessons()
{
    std::vector<orvelui::Lesson> lessons;

    // Six literals make four steps: the second and third join, and so do the fourth and fifth. The
    // space that ends the first of each pair keeps the sentences apart. The closing true marks
    // this lesson as new, the only one here that passes it.
    lessons.push_back (lesson (
        "One-click sidechain",
        "A plug-in with a sidechain input (a compressor, a ducker, a gate) can now be fed from any channel, group, mix, Main L/R or input.",
        { "Click SC on the plug-in's slot (or SIDECHAIN in its window, or right-click > Sidechain), and tick what should drive it. Several are added together.",
          "To duck the band under the pastor's voice: put a ducker on the band's group, click SIDECHAIN and tick the pastor's mic. "
          "The pastor's strip now shows SC -> Ducker on Band; click that line to open the plug-in.",
          "PRE or POST: the key is taken before or after the mic's fader (PRE is the usual choice). "
          "MUTE lit: a muted mic keys nothing. Unlit: the band is ducked even when the mic is muted at the desk.",
          "Anything that would feed back into itself is greyed. The key is lined up with what the plug-in hears, and ticking or unticking fades over 10 ms. It is saved with the session." },
        true));

    lessons.push_back (lesson (
        "Multitrack recording",
        "Orvel Rack now records the service, as Orvel Sendra does: the main mix and every channel you arm.",
        { "Press R on the channels you want as their own files. A stereo channel makes one stereo file.",
          "REC (top right): record the main mix and the armed channels, or the main mix only. The button shows the time.",
          "Recordings go to Music / Orvel Rack / Recordings, or a folder you choose in the REC menu.",
          "While recording: Save keeps everything so far safe, Save as moves it, and you can add a marker. Scene changes are marked.",
          "The files are crash-safe. If Orvel Rack closes unexpectedly, the recording is repaired at the next start and a new take begins." }));

    // The 128 is typed into the text, apart from WindowSettings::maxDeviceChannels, which the
    // audio settings dialog uses; a change to that constant has to be repeated here by hand.
    lessons.push_back (lesson (
        "Up to 128 channels",
        "Orvel Rack now takes up to 128 channels and 128 outputs (it was 64).",
        { "Click the channels button (top of the strips): pick 96 or 128, or Other number.",
          "Match my interface uses every input, up to 128: a large Dante or MADI system works as it is.",
          "Channels you don't use cost nothing. A session from an earlier version opens as it was." }));

    // The five skin names are plain text too, one for each index 0 to 4 that changeSkin takes, so
    // adding or renaming a skin means editing this step as well.
    lessons.push_back (lesson (
        "One look with Orvel Kestra Pro",
        "Orvel Rack now looks and moves like the rest of the Orvel family.",
        { "Gold on charcoal, Inter type, and Orvel Kestra Pro's panels, buttons, faders and meters.",
          "Skins: Menu > Settings > Skin. Dark, Bright, Grey, Slate or Black. It changes at once and is kept.",
          "The knobs are the plug-ins' analog knobs: an 11-dot scale, a knurled skirt and a white pointer.",
          "A knob or fader follows your hand exactly. A scene, a typed value or a double-click glides there in about a tenth of a second.",
          "Meters rise at once, fall smoothly, and the peak holds for 1.2 seconds.",
          "Point at a control for a moment: a card says what it does. Turn the cards off in Menu > Settings.",
          "Reduce Motion on your computer turns the glides off.",
          "On a small screen the top bar keeps its buttons clear of the status." }));

    // At 48 kHz a buffer of 64 samples lasts about 1.3 ms and one of 128 about 2.7 ms, which is
    // the range this step suggests.
    lessons.push_back (lesson (
        "Set up for a service",
        "Quick setup walks you through it in three steps.",
        { "Menu > Quick setup: pick your audio interface (48 kHz, 64 or 128 samples is a good start).",
          "Choose a starting list (Worship band, Service & speech...) and edit the channel names.",
          "Pick your mixes, then Build my mix. Save the session (Menu > Save session)." }));

    lessons.push_back (lesson (
        "Add plug-ins to a channel",
        "Every strip has a column of slots for plug-ins.",
        { "Click + Insert on a strip and choose a plug-in. Orvel Audio plug-ins run with zero latency.",
          "Drag a plug-in to another strip to move it; hold Alt to copy it.",
          "Click a plug-in to open its window. Right-click for bypass, replace and remove." }));

    lessons.push_back (lesson (
        "Scenes",
        "A scene remembers the faders, mutes and plug-ins of the whole mix.",
        { "Click the scene list at the top to add a scene.",
          "Pick the next scene and press GO: everything glides there.",
          "The arrow goes back one scene." }));

    lessons.push_back (lesson (
        "Mixes for monitors and the stream",
        "Mixing For at the top chooses what the faders control.",
        { "+ Add bus makes a monitor mix, the stream mix, or a group.",
          "Choose it in Mixing For: the faders now set each channel's level in that mix (a gold line on the fader).",
          "Main L/R goes back to the main mix." }));

    lessons.push_back (lesson (
        "If a plug-in crashes",
        "Safe Mode keeps the service going.",
        { "Third-party plug-ins run in a sandbox: if one crashes, only it stops, and its slot turns red.",
          "A plug-in that keeps failing is bypassed (amber). Menu > Settings > Turn auto-bypassed plugins back on.",
          "After a crash of the whole app, Orvel Rack restarts with third-party plug-ins held back (Safe Mode: Recovering)." }));

    // The lock dialog also asks for a new engineer PIN when no usable one is stored, which these
    // steps don't mention.
    lessons.push_back (lesson (
        "Volunteers and the phone remote",
        "Lock the mixer for a volunteer, or mix from a phone.",
        { "Menu > Volunteer mode: only scenes and mutes stay unlocked.",
          "Menu > Phone & tablet remote: scan the code with a phone on the same Wi-Fi." }));

    return lessons;
}

} // namespace tarvik
