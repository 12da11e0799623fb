#pragma once

#include "privacy/PrivacyAppInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvel::privacy
{

class Overlay;

/** The privacy settings card in an overlay over the host, for the
    application's "Privacy" command: "What we collect" opens the details,
    whose Back brings the settings again, as often as the user likes.
    onChanged runs after a switch changed the consent and may be empty.
    Returns the overlay, which owns itself. Message thread only. */
Overlay* showPrivacySettings (juce::Component& host, const PrivacyAppInfo& appInfo, std::function<void()> onChanged);

/** One card by name in an overlay over the host, with nothing wired: Back
    and close controls close the overlay, the crash card's buttons do
    nothing, the settings card's switches change the consent for real.
    "details", "crash", "thanks" (for sharing on) or "settings"; any other
    name shows nothing and returns null. Message thread only. */
Overlay* showPrivacyCard (juce::Component& host, const PrivacyAppInfo& appInfo, const juce::String& which);

} // namespace orvel::privacy
