// The SAFE MODE status's notice and its two recoveries (starting the plug-ins
// held back after an unclean exit, restarting the ones taken out for safety),
// and the plug-in manager with the news of a scan that found no sandbox.
#include "mainwindow/SafeMode.h"

#include "engine/AudioEngine.h"
#include "engine/PluginSlotJobs.h"
#include "engine/session/RunningMarker.h"
#include "mainwindow/DialogPresenter.h"
#include "mainwindow/OpenWindows.h"
#include "mainwindow/RouteBanner.h"
#include "plugins/PluginManagerWindow.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
constexpr const char* recoveringText =
    "Orvel Rack didn't close normally last time, so third-party plugins were held back. Your channel settings and "
    "Orvel Audio plugins are running.\n\nStart the held-back plugins now?";
constexpr const char* bypassedText =
    " plugin(s) crashed, stopped responding, used too much CPU or produced invalid audio. Each one was bypassed on its "
    "own and your audio kept playing.\n\nRestart them now?";
constexpr const char* armedText =
    "Orvel Rack is watching every plugin. If one produces invalid audio or keeps overloading the CPU, it is bypassed "
    "automatically and the rest of your mix keeps playing.\n\nIf Orvel Rack ever closes unexpectedly, it restarts with "
    "third-party plugins held back.";

/** Calls act (target, slot index, slot) for every slot of every chain, in
    order; act returns a line for the summary, or an empty text. */
template <typename Act>
juce::StringArray forEverySlot (AudioEngine& engine, Act&& act)
{
    juce::StringArray lines;

    for (auto target : allTargetIds())
    {
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; chain != nullptr && i < chain->getNumSlots(); ++i)
            if (auto* slot = chain->getSlot (i))
                if (const auto line = act (target, i, *slot); line.isNotEmpty())
                    lines.add (line);
    }

    return lines;
}

juce::String failureLine (AudioEngine& engine, int target, const juce::String& plugin, const juce::String& error)
{
    return engine.mixer().getTargetName (target) + ": " + plugin + " - " + error;
}
} // namespace

SafeMode::SafeMode (const AppContext& c, RouteBanner& b, DialogPresenter& boxes, OpenWindows& windows,
                    PluginSlotJobs& jobs, juce::Component& w, std::function<void()> refresh)
    : context (c), engine (*c.engine), banner (b), dialogs (boxes), openWindows (windows), slotJobs (jobs), window (w),
      refreshStrips (std::move (refresh))
{
    // The scanner speaks on its scanning thread, once per scan; the banner
    // lives on the message thread.
    juce::WeakReference<SafeMode> self (this);

    engine.chains().setScanUnavailableHandler ([self] (const juce::String& message)
    {
        juce::MessageManager::callAsync ([self, message]
        {
            if (self != nullptr)
                self->banner.show (RouteBanner::problem, "Some plugins weren't scanned", message, {}, 0);
        });
    });
}

SafeMode::~SafeMode()
{
    engine.chains().setScanUnavailableHandler (nullptr);
}

bool SafeMode::isHoldingPluginsBack() const noexcept
{
    return context.marker != nullptr && context.marker->existedAtStart;
}

void SafeMode::showSafeModeNotice()
{
    juce::WeakReference<SafeMode> self (this);

    if (context.marker != nullptr && context.marker->existedAtStart)
    {
        dialogs.askQuestion ("Recovering from an unexpected shutdown", recoveringText, "Start them", "Not yet",
                             [self] (int result) { startHeldBackPlugins (self, result); });
        return;
    }

    if (const int bypassed = engine.chains().countAutoBypassed(); bypassed > 0)
    {
        dialogs.askQuestion ("Plugins taken out for safety", juce::String (bypassed) + bypassedText, "Restart",
                             "Leave bypassed", [self] (int result) { restartBypassedPlugins (self, result); });
        return;
    }

    dialogs.showMessage ("Safe Mode is armed", armedText);
}

namespace
{
/** One round of loads started together, and what came of them. */
struct RecoveryRound
{
    int total = 0, finished = 0;
    juce::StringArray lines;
};
} // namespace

void SafeMode::runRecoveryRound (const std::vector<RecoveryEntry>& entries, bool restart)
{
    auto round = std::make_shared<RecoveryRound>();
    round->total = (int) entries.size();
    juce::WeakReference<SafeMode> self (this);
    const auto headline = juce::String (restart ? "Restarting plugins" : "Starting the held-back plugins");

    const auto ended = [self, round, restart, headline] (const juce::String& lineStart, bool ok, const juce::String& error)
    {
        if (self == nullptr)
            return;

        ++round->finished;

        if (! ok)
            round->lines.add (lineStart + error);

        if (round->finished < round->total)
        {
            // The loads run side by side off the message thread; the window
            // stays free and says how far they got.
            self->banner.show (RouteBanner::neutral, headline,
                               juce::String (round->finished) + " of " + juce::String (round->total) + " done", {}, 0);
            return;
        }

        if (self->banner.getHeadline() == headline)
            self->banner.close();

        self->refreshStrips();

        if (! round->lines.isEmpty())
            self->dialogs.showMessage (restart ? "Some plugins didn't restart" : "Some plugins didn't start",
                                       round->lines.joinIntoString ("\n"));
    };

    if (entries.empty())
    {
        refreshStrips();
        return;
    }

    for (const auto& entry : entries)
    {
        auto done = [ended, lineStart = entry.lineStart] (bool ok, const juce::String& error) { ended (lineStart, ok, error); };

        if (restart)
            slotJobs.restart (entry.target, entry.index, done);
        else
            slotJobs.tryLoad (entry.target, entry.index, done);
    }

    if (round->finished < round->total)
        banner.show (RouteBanner::neutral, headline,
                     juce::String (round->finished) + " of " + juce::String (round->total) + " done", {}, 0);
}

void SafeMode::startHeldBackPlugins (juce::WeakReference<SafeMode> self, int result)
{
    if (self == nullptr || result == 0)
        return;

    orvel::telemetry::Session::countFeature ("safe_mode_start");
    auto& engine = self->engine;
    std::vector<RecoveryEntry> entries;

    forEverySlot (engine, [&] (int target, int index, PluginSlot& slot) -> juce::String
    {
        // One a session's load is bringing up already is not started twice.
        if (slot.processor == nullptr && ! self->slotJobs.isBusy (slot.uid))
            entries.push_back ({ target, index, failureLine (engine, target, slot.description.name, {}) });

        return {};
    });

    // Safe Mode is over for this run whatever fails: what did not start is
    // named when the round ends and can be loaded from its slot.
    if (self->context.marker != nullptr)
        self->context.marker->existedAtStart = false;

    self->runRecoveryRound (entries, false);
}

void SafeMode::restartBypassedPlugins (juce::WeakReference<SafeMode> self, int result)
{
    if (self == nullptr || result == 0)
        return;

    orvel::telemetry::Session::countFeature ("safe_mode_start");
    auto& engine = self->engine;
    std::vector<RecoveryEntry> entries;

    forEverySlot (engine, [&] (int target, int index, PluginSlot& slot) -> juce::String
    {
        if (slot.autoBypassed.load() && slot.isCrashedOrHung())
            entries.push_back ({ target, index, failureLine (engine, target, slot.description.name, {}) });

        return {};
    });

    // The ones taken out for load or bad audio come back at once; the
    // restarted ones as their children answer.
    engine.chains().clearAutoBypass();
    self->runRecoveryRound (entries, true);
}

juce::DialogWindow* SafeMode::showPluginManager()
{
    auto list = pluginmanager::makeList (engine.formatManager, engine.knownPlugins, context.appDataFolder, context.settings);
    orvel::telemetry::Session::countFeature ("page_plugin_manager");
    return openWindows.keep (pluginmanager::launch (std::move (list), &window));
}

} // namespace tarvik
