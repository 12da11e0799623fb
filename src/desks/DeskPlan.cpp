#include "desks/DeskPlan.h"

#include <cmath>
#include <limits>

namespace tarvik::remote
{

void DeskPlan::addIntIfChanged (const juce::String& address, int current, int wanted)
{
    if (current != wanted)
        add (address, OscArg::ofInt (wanted));
}

namespace
{
bool sameValue (const OscArg& a, const OscArg& b)
{
    if (a.type != b.type)
        return false;
    if (a.type == 's')
        return a.text == b.text;
    if (a.type == 'i')
        return a.intValue == b.intValue;
    const auto difference = std::abs (a.floatValue - b.floatValue);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a.floatValue), std::abs (b.floatValue));
}
} // namespace

void DeskPlan::addIfChanged (const juce::String& address, const OscArg& current, const OscArg& wanted)
{
    if (! sameValue (current, wanted))
        add (address, wanted);
}

} // namespace tarvik::remote
