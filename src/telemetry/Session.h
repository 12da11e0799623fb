#pragma once

#include <juce_core/juce_core.h>

namespace orvel::telemetry
{

/** The usage session of this run: feature counts and error names for the
    usage reports. Everything is dropped while the user has not agreed to
    share usage. Process-wide; call from the message thread (never from the
    audio thread: recording may lock and write files). */
class Session
{
public:
    /** True for a name of 1 to 40 characters of a-z, 0-9 and underscore. */
    static bool isValidName (const juce::String& name);

    /** Adds one use of the named feature; ignored for an invalid name or while
        usage sharing is off. */
    static void countFeature (const juce::String& name);

    /** Records one error event of that name; same rules as countFeature. */
    static void reportError (const juce::String& code);
};

} // namespace orvel::telemetry
