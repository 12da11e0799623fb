#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

/** The phone remote's PIN helpers: a PIN drawn from the system's secure
    random source and a comparison whose time does not depend on where the
    texts differ. Stateless; any thread. */
struct RemotePin
{
    /** A new four-digit PIN, 1000 to 9999, uniformly from the kernel's
        cryptographically secure random source. */
    static juce::String makeRandom();

    /** True when given equals pin and pin is not empty. The time taken depends
        only on the lengths, never on the digits. */
    static bool matches (const std::string& given, const juce::String& pin);
};

} // namespace tarvik
