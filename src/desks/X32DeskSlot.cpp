// The X32/M32 driver's place in the factory. This holds the family's texts,
// discovery, switch and plan sending; reading the desk and its planners come
// with the X32/M32 driver, which replaces this file with X32Desk.cpp.
#include "desks/DeskDiscovery.h"
#include "desks/DeskDrivers.h"
#include "desks/DeskPlanApply.h"

namespace tarvik::remote
{
namespace
{
const char* const switchAddress = "/config/routing/routswitch";

class X32Desk final : public Desk
{
public:
    juce::String getName() const override { return "X32"; }
    juce::String getKey() const override { return "x32"; }
    int getPort() const override { return 10023; }
    int getMaxChannels() const override { return 32; }
    juce::Array<int> getChannelChoices() const override { return { 8, 16, 24, 32 }; }
    juce::String getLinkName() const override { return "Card"; }
    juce::String getSetupText() const override
    {
        return "The card sends the mics to Orvel Rack. The desk's PLAY inputs listen to the card, and the desk "
               "switches from REC to PLAY. REC stays on the mics.";
    }
    juce::String getUndoText() const override { return "On the desk: ROUTING > Home (Inputs): switch from PLAY back to REC."; }
    juce::String getNetworkHint() const override { return "on the desk: SETUP > Network"; }

    std::vector<DeskFound> discover (int timeoutMs, const juce::String& extraAddress) const override
    {
        return discoverX32s (timeoutMs, extraAddress);
    }

    bool readState (OscLink&, juce::ValueTree&, juce::String& error, const std::function<void (float)>&) const override
    {
        error = "Reading an X32 / M32 is not available in this version.";
        return false;
    }

    int getChannelsSetUp (const juce::ValueTree&) const override { return 8; }
    bool isSwitched (const juce::ValueTree& state) const override { return (int) state.getProperty ("routswitch", 0) == 1; }
    juce::String getSwitchAddress() const override { return switchAddress; }
    DeskPlan makeSetupPlan (const juce::ValueTree&, int) const override { return {}; }

    bool isSwitchOnly (const DeskPlan& plan) const override
    {
        if (plan.changeCount < 1)
            return false;
        for (const auto& m : plan.messages)
            if (m.address != switchAddress)
                return false;
        return true;
    }

    DeskPlan makeSwitchPlan (const juce::ValueTree&, int, bool through) const override
    {
        DeskPlan plan;
        plan.add (switchAddress, OscArg::ofInt (through ? 1 : 0));
        plan.changeCount = 1;
        return plan;
    }

    DeskPlan makeRestorePlan (const juce::ValueTree&, const juce::ValueTree&) const override { return {}; }

    bool applyPlan (OscLink& link, DeskPlan& plan, const juce::ValueTree&, juce::StringArray& failures,
                    const std::function<void (float)>& progress) const override
    {
        return applyDeskPlan (link, plan, failures, progress);
    }

    std::vector<wing::Strip> getDeskChannels (const juce::ValueTree&, juce::StringArray&) const override { return {}; }
    DeskPlan checkRouting (const juce::ValueTree&, const std::vector<wing::Strip>&) const override { return {}; }
    std::map<int, juce::String> getReturnMap (const juce::ValueTree&) const override { return {}; }
};
} // namespace

std::unique_ptr<Desk> drivers::makeX32Desk()
{
    return std::make_unique<X32Desk>();
}

} // namespace tarvik::remote
