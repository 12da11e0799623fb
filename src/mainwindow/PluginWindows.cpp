// The plug-in editor windows and the side-chain picker, as the slots and the
// windows' side-chain bars open them.
#include "mainwindow/PluginWindows.h"

#include "engine/AudioEngine.h"
#include "mainwindow/OpenWindows.h"
#include "plugins/SandboxedPlugin.h"
#include "plugins/SidechainPicker.h"
#include "telemetry/Session.h"

namespace tarvik
{

PluginWindows::PluginWindows (AudioEngine& e, OpenWindows& windows) : engine (e), openWindows (windows)
{
    // Whatever engine path destroys a slot, its editor closes first: an
    // editor left open on a deleted plug-in would reach into freed memory.
    engine.onSlotDestroying = [this] (PluginSlot& slot) { closePluginWindow (&slot); };
    openWindows.closeWith (this, [this] { closeAllPluginWindows(); });
}

PluginWindows::~PluginWindows()
{
    openWindows.forget (this);
    engine.onSlotDestroying = nullptr;
    closeAllPluginWindows();
}

void PluginWindows::openPluginEditor (int target, int slot)
{
    auto* chain = engine.mixer().getChain (target);
    auto* record = chain != nullptr ? chain->getSlot (slot) : nullptr;

    if (record == nullptr || record->processor == nullptr)
        return;

    orvel::telemetry::Session::countFeature ("plugin_editor_open");
    const auto title = engine.mixer().getTargetName (target) + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) + record->description.name;

    if (record->sandboxed != nullptr)
    {
        record->sandboxed->showEditor (title);
        return;
    }

    if (auto found = pluginWindows.find (record); found != pluginWindows.end())
    {
        found->second->toFront (true);
        return;
    }

    juce::WeakReference<PluginWindows> self (this);
    auto close = [self, record]
    {
        // Deleted once its close handler has returned.
        juce::MessageManager::callAsync ([self, record]
        {
            if (self != nullptr)
                self->closePluginWindow (record);
        });
    };

    std::function<bool()> isKeyed;
    std::function<void (juce::Rectangle<int>)> openPicker;

    if (record->hasSideChain)
    {
        // The window closes before its slot goes, so the slot outlives both.
        isKeyed = [record] { return ! record->keys.empty(); };
        openPicker = [self, record] (juce::Rectangle<int> area)
        {
            if (self != nullptr)
                self->showSidechainPicker (record, area);
        };
    }

    pluginWindows[record] = std::make_unique<PluginWindow> (*record->processor, title, std::move (close),
                                                            std::move (isKeyed), std::move (openPicker));
}

PluginWindow* PluginWindows::findPluginWindow (PluginSlot* slot) const
{
    const auto found = pluginWindows.find (slot);
    return found != pluginWindows.end() ? found->second.get() : nullptr;
}

void PluginWindows::closePluginWindow (PluginSlot* slot)
{
    // Taken out of the map before it is deleted, so that nothing its
    // destruction sets off finds it there.
    if (auto found = pluginWindows.find (slot); found != pluginWindows.end())
    {
        auto window = std::move (found->second);
        pluginWindows.erase (found);
        window.reset();
    }
}

void PluginWindows::closeAllPluginWindows()
{
    auto windows = std::move (pluginWindows);
    pluginWindows.clear();
    windows.clear();
}

void PluginWindows::showSidechainPicker (PluginSlot* slot, juce::Rectangle<int> screenArea)
{
    for (auto target : allTargetIds())
    {
        auto* chain = engine.mixer().getChain (target);

        for (int i = 0; chain != nullptr && i < chain->getNumSlots(); ++i)
        {
            if (chain->getSlot (i) == slot)
            {
                openWindows.keep (sidechain::showPicker (engine, target, i, screenArea));
                return;
            }
        }
    }
}

void PluginWindows::showSidechainPicker (int target, int slot, juce::Rectangle<int> screenArea)
{
    openWindows.keep (sidechain::showPicker (engine, target, slot, screenArea));
}

} // namespace tarvik
