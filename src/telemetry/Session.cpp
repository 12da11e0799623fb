#include "telemetry/Session.h"

namespace orvel::telemetry
{

bool Session::isValidName (const juce::String& name)
{
    return name.length() >= 1 && name.length() <= 40
        && name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_");
}

// Until usage sharing exists nobody has agreed, so nothing is kept.
void Session::countFeature (const juce::String&) {}

void Session::reportError (const juce::String&) {}

} // namespace orvel::telemetry
