#pragma once

#include "support/TestSupport.h"
#include "telemetry/Consent.h"
#include "telemetry/Session.h"
#include "telemetry/SupportFolder.h"

#include <gtest/gtest.h>

namespace orvel::telemetry::test
{

constexpr const char* product = "orvel-rack";

/** Points the support folder at a fresh temporary folder for one test and
    leaves the process-wide usage session finished and both flags off. */
class TelemetryFixture : public ::testing::Test
{
protected:
    tarvik::test::ScopedTempFolder temp;
    tarvik::test::ScopedEnvironment supportDir { "ORVEL_AUDIO_SUPPORT_DIR", temp.get().getFullPathName() };

    ~TelemetryFixture() override
    {
        Session::getInstance().finish();
        refreshConsentFlags();
    }

    /** Writes a file below the support folder, creating its folders. */
    juce::File writeFile (const juce::String& relativePath, const juce::String& text)
    {
        auto file = temp.file (relativePath);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        file.create();
        file.appendText (text, false, false, nullptr);
        return file;
    }

    /** The keys of a JSON object, in stored order. */
    static juce::StringArray keysOf (const juce::var& value)
    {
        juce::StringArray keys;

        if (auto* object = value.getDynamicObject())
            for (const auto& property : object->getProperties())
                keys.add (property.name.toString());

        return keys;
    }

    static juce::var parseFile (const juce::File& file)
    {
        return juce::JSON::parse (file.loadFileAsString());
    }
};

} // namespace orvel::telemetry::test
