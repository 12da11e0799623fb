// The window's side of the slot commands: the selections, the strips, the
// session's change count and the plug-in manager, as SlotCommands asks for
// them.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

namespace tarvik
{

/** The window's side of the slot commands. Owned by the main component. */
class MainComponent::Hosts::SlotHost final : public SlotCommands::Host
{
public:
    explicit SlotHost (MainComponent& m) : owner (m) {}

    void refreshStrips() override { owner.refreshStrips(); }
    void noteSessionChange() override { owner.sessions().noteSessionChange(); }
    void showPluginManager() override { owner.safeMode().showPluginManager(); }
    const juce::SortedSet<int>& getChannelSelection() override { return owner.selection().getChannelSelection(); }
    const juce::SortedSet<int>& getBusSelection() override { return owner.selection().getBusSelection(); }
    void selectChannel (int channel) override { owner.selection().selectChannel (channel, 0); }
    void selectBus (int bus) override { owner.selection().selectBus (bus, 0); }
    std::vector<int> getGangedBuses (int bus) override { return owner.selection().getGangedBuses (bus); }

private:
    MainComponent& owner;
};

std::unique_ptr<SlotCommands::Host> MainComponent::Hosts::makeSlotHost (MainComponent& window)
{
    return std::make_unique<SlotHost> (window);
}

void MainComponent::makeSlotCommands()
{
    controllers.slotCommands = std::make_unique<SlotCommands> (*hosts->slots, engine, settings(), *dialogs, menus, openWindows,
                                                   *controllers.pluginEditors, *controllers.presetCommands, *this);
}

} // namespace tarvik
