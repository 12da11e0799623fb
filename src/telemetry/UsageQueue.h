#pragma once

#include <juce_core/juce_core.h>

namespace orvel::telemetry
{

/** The queue file holds records waiting for upload, one single-line JSON
    record a line, oldest first, kept at or near this many bytes by dropping
    its oldest lines. */
constexpr juce::int64 queueCapBytes = 1048576;

/** Queues one record (a JSON object) in the product's queue file, trimming
    the oldest lines when the file would pass queueCapBytes. Does nothing
    while usage sharing is off. Takes telemetryFileLock(); never call it
    holding a usage session's mutex, nor from the audio thread. */
void appendToQueue (const juce::String& product, const juce::var& record);

/** The lines of a queue file, split on CR LF or LF, blank lines dropped.
    A file that cannot be read gives none. The caller holds telemetryFileLock(). */
juce::StringArray readQueueLines (const juce::File& file);

/** Replaces a queue file with lines, each ended by CR LF (an empty file for
    none). Returns false when it could not be replaced. The caller holds
    telemetryFileLock(). */
bool rewriteQueueLines (const juce::File& file, const juce::StringArray& lines);

} // namespace orvel::telemetry
