#pragma once

#include "support/TestSupport.h"
#include "telemetry/Consent.h"
#include "telemetry/Session.h"

namespace tarvik::test
{

/** The usage session running with sharing on in a temporary support folder
    for the scope, so feature counts and errors can be read back. */
class ScopedUsageCounts
{
public:
    ScopedUsageCounts()
    {
        orvel::telemetry::setConsent (true, false);
        session.start ("orvel-rack", "0.0.0");
    }

    ~ScopedUsageCounts()
    {
        session.finish();
        orvel::telemetry::setConsent (false, false);
        orvel::telemetry::refreshConsentFlags();
    }

    int count (const char* feature) const { return (int) session.buildSessionRecord()["features"][feature]; }

    /** The error records of that code queued so far. */
    int errors (const char* code) const
    {
        juce::StringArray lines;
        lines.addLines (temp.file ("telemetry/queue-orvel-rack.jsonl").loadFileAsString());
        int n = 0;

        for (const auto& line : lines)
            if (const auto record = juce::JSON::parse (line); record["t"].toString() == "error" && record["code"].toString() == code)
                ++n;

        return n;
    }

private:
    ScopedTempFolder temp;
    ScopedEnvironment supportDir { "ORVEL_AUDIO_SUPPORT_DIR", temp.get().getFullPathName() };
    orvel::telemetry::Session& session = orvel::telemetry::Session::getInstance();

    JUCE_DECLARE_NON_COPYABLE (ScopedUsageCounts)
};

} // namespace tarvik::test
