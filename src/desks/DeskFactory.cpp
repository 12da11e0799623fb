#include "desks/DeskFactory.h"
#include "desks/DeskDrivers.h"

namespace tarvik::remote
{

std::unique_ptr<Desk> makeDesk (const juce::String& family)
{
    if (family == "X32")
        return drivers::makeX32Desk();
    if (family == "WING card")
        return drivers::makeWingDesk ("MOD");
    return drivers::makeWingDesk ("USB");
}

juce::String deskFamilyName (const Desk& desk, const DeskFound& found)
{
    if (desk.getName() != "X32")
        return "WING";
    if (found.model.contains ("M32"))
        return "M32";
    return found.model.isNotEmpty() ? "X32" : "X32 / M32";
}

} // namespace tarvik::remote
