// The window's side of the slot commands: the selections, the strips, the
// session's change count and the plug-in manager, as SlotCommands asks for
// them.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

/** The window's side of the slot commands. Owned by the main component. */
class MainComponent::SlotHost final : public SlotCommands::Host
{
public:
    explicit SlotHost (MainComponent& m) : owner (m) {}

    void refreshStrips() override { owner.refreshStrips(); }
    void noteSessionChange() override { owner.sessions().noteSessionChange(); }
    void showPluginManager() override { owner.safeMode().showPluginManager(); }
    const juce::SortedSet<int>& getChannelSelection() override { return owner.selection().getChannelSelection(); }
    const juce::SortedSet<int>& getBusSelection() override { return owner.selection().getBusSelection(); }
    void selectChannel (int channel) override { owner.selectChannel (channel, 0); }
    void selectBus (int bus) override { owner.selectBus (bus, 0); }
    std::vector<int> getGangedBuses (int bus) override { return owner.selection().getGangedBuses (bus); }

private:
    MainComponent& owner;
};

void MainComponent::makeSlotCommands()
{
    slotHost = std::make_unique<SlotHost> (*this);
    slotCommands = std::make_unique<SlotCommands> (*slotHost, engine, settings(), *dialogs, menus, openWindows,
                                                   *pluginEditors, *presetCommands, *this);
}

} // namespace tarvik
