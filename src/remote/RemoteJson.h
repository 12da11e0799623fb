#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tarvik
{

/** Deepest nesting of objects and arrays an action body may have; deeper
    bodies are refused before the framework's recursive parser sees them. */
constexpr int maxActionJsonDepth = 64;

/** The JSON text of a value as the phone remote sends it: one line, the
    framework's writer, at most 15 decimal places. */
juce::String toRemoteJson (const juce::var& value);

/** {"ok": false, "message": <message>} written by toRemoteJson. */
juce::String makeErrorJson (const juce::String& message);

/** Parses the raw bytes of an action body. Returns the object, or a void var
    when the bytes are not clean UTF-8, nest deeper than maxActionJsonDepth,
    do not parse, or are not a JSON object (array, number, empty body). */
juce::var parseActionBody (const std::string& body);

/** The page served at "/" and "/index.html": UTF-8, built once on first use. */
const juce::String& getRemotePageHtml();

} // namespace tarvik
