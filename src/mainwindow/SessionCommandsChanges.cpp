// The changes made to the session since it was last saved or opened, and the
// question before Open or New would replace a mix with changes. Commands,
// slot and remote actions count themselves; the edits the strips make
// straight in the engine (faders, trims, pans, mutes, names) are seen by the
// heartbeat, which compares the mix with the one it saw last.
#include "mainwindow/SessionCommands.h"

#include "engine/AudioEngine.h"
#include "mainwindow/DialogPresenter.h"

#include <cstring>

namespace tarvik
{

namespace
{
void mixIn (juce::uint64& hash, juce::uint64 value) noexcept
{
    hash = (hash ^ value) * 1099511628211ull;
}

void mixIn (juce::uint64& hash, float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    mixIn (hash, (juce::uint64) bits);
}
} // namespace

juce::uint64 SessionCommands::mixFingerprint() const
{
    juce::uint64 hash = 1469598103934665603ull;
    mixIn (hash, (juce::uint64) engine.channelsInUse.load());

    for (auto* channel : engine.channels)
    {
        mixIn (hash, channel->faderDb.load());
        mixIn (hash, channel->trimDb.load());
        mixIn (hash, channel->pan.load());
        mixIn (hash, (juce::uint64) ((channel->mute.load() ? 1 : 0) | (channel->solo.load() ? 2 : 0)
                                     | (channel->armed.load() ? 4 : 0) | (channel->stereo.load() ? 8 : 0)
                                     | (channel->noInput.load() ? 16 : 0) | (channel->toMain.load() ? 32 : 0)
                                     | (channel->chain.fxOff.load() ? 64 : 0)));
        mixIn (hash, (juce::uint64) (juce::uint32) channel->input.load());
        mixIn (hash, (juce::uint64) (juce::uint32) channel->directOut.load());
        mixIn (hash, (juce::uint64) channel->colour);
        mixIn (hash, (juce::uint64) channel->name.hashCode64());

        for (auto& send : channel->sends)
            mixIn (hash, send.load());
    }

    for (auto* bus : engine.buses)
    {
        mixIn (hash, bus->faderDb.load());
        mixIn (hash, (juce::uint64) ((bus->inUse.load() ? 1 : 0) | (bus->mute.load() ? 2 : 0)
                                     | (bus->chain.fxOff.load() ? 4 : 0)));
        mixIn (hash, (juce::uint64) (juce::uint32) bus->input.load());
        mixIn (hash, (juce::uint64) (juce::uint32) bus->outLeft.load());
        mixIn (hash, (juce::uint64) bus->name.hashCode64());
    }

    mixIn (hash, engine.main.faderDb.load());
    mixIn (hash, (juce::uint64) (engine.main.chain.fxOff.load() ? 1 : 0));
    mixIn (hash, (juce::uint64) (engine.sceneManager != nullptr ? engine.sceneManager->getNumScenes() : 0));
    return hash;
}

void SessionCommands::noteSessionChange()
{
    ++sessionChanges;
}

void SessionCommands::lookForSessionChanges()
{
    const auto now = mixFingerprint();

    if (now != lastMixFingerprint)
    {
        lastMixFingerprint = now;
        noteSessionChange();
    }
}

void SessionCommands::resetSessionChanges()
{
    sessionChanges = 0;
    lastMixFingerprint = mixFingerprint();
}

void SessionCommands::askToSaveChanges (std::function<void()> then)
{
    // An edit of the last moments that the heartbeat has not seen yet counts too.
    lookForSessionChanges();

    if (sessionChanges == 0)
    {
        if (then != nullptr)
            then();

        return;
    }

    const auto name = currentSessionFile != juce::File() ? currentSessionFile.getFileNameWithoutExtension()
                                                         : juce::String ("this mix");
    juce::WeakReference<SessionCommands> safeThis (this);
    dialogs().askThreeWay ("Save changes to " + name + "?", "The changes are lost if you don't save them.", "Save",
                           "Don't save", "Cancel", [safeThis, then = std::move (then)] (int result) {
                               if (safeThis == nullptr || result == 0)
                                   return;

                               if (result == 2)
                               {
                                   if (then != nullptr)
                                       then();

                                   return;
                               }

                               // Goes on only once the mix is safely written.
                               safeThis->afterSessionSaved = then;
                               safeThis->saveSession (false);
                           });
}

} // namespace tarvik
