#include "telemetry/SystemInfo.h"

#include "platform/SystemIdentity.h"

namespace orvel::telemetry
{

SystemInfo SystemInfo::current()
{
    SystemInfo info;
    info.os = "Linux";
    info.osVersion = tarvik::platform::operatingSystemVersion();
    info.cpu = tarvik::platform::processorArchitecture();
    info.country = countryFromLocale (tarvik::platform::localeCountry());
    return info;
}

juce::String SystemInfo::countryFromLocale (const juce::String& localeCountry)
{
    const auto country = localeCountry.isEmpty() ? juce::String ("US") : localeCountry.toUpperCase();

    if (country.length() == 2 && country.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return country;

    return {};
}

} // namespace orvel::telemetry
