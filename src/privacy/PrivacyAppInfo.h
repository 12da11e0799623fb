#pragma once

#include <juce_core/juce_core.h>

namespace orvel::privacy
{

/** The texts that name the application to the consent cards. */
struct PrivacyAppInfo
{
    /** "Orvel Rack" for this application. */
    juce::String appName;
    /** "orvel-rack": names the application in every usage, crash and consent file. */
    juce::String productId;
    /** The features line of the details card's "WE COLLECT" list. */
    juce::String featuresText;
};

} // namespace orvel::privacy
