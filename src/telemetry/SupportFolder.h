#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace orvel::telemetry
{

/** The maker's support folder, shared by every product of Orvel Audio on this
    computer: "ORVEL_AUDIO_SUPPORT_DIR" when it is set and not empty, else
    "Orvel Audio" in the user's application data folder. Computed afresh at
    each call and never created here. Any thread. */
juce::File supportFolder();

/** "privacy.json" in the support folder: the user's consent answers. */
juce::File consentFile();

/** "telemetry" in the support folder: session records, queues and stamps. */
juce::File usageFolder();

/** "session-<product>.json": the running session's record, so it survives a crash. */
juce::File sessionRecordFile (const juce::String& product);

/** "queue-<product>.jsonl": records waiting to be uploaded, one a line. */
juce::File queueFile (const juce::String& product);

/** "sent-<product>.txt": the time of the last upload attempt. */
juce::File sentStampFile (const juce::String& product);

/** "crashes" in the usage folder: crash records waiting for the user or the sender. */
juce::File crashFolder();

/** "approved" in the crash folder: crash records the user agreed to send. */
juce::File approvedFolder();

/** The one process-wide lock held while the queue or the consent file
    changes (and while the sender reads a batch), so that no record is lost
    or sent twice. Never take a usage session's own mutex while holding it. */
std::mutex& telemetryFileLock();

/** A time as "%Y-%m-%dT%H:%M:%SZ" in UTC, for example "2026-03-01T18:04:59Z". */
juce::String isoTimeUtc (juce::int64 secondsSince1970);

/** The wall clock in whole seconds since 1970. */
juce::int64 unixTimeNow();

/** Creates the folder when missing, with every missing level from the
    support folder down, each private to the user (mode 0700), and makes the
    levels that exist private too. Levels above the support folder are
    created as usual. Returns true when the folder exists afterwards. */
bool createPrivateFolder (const juce::File& folder);

/** Makes the support folder, the usage, crash and approved folders and every
    file directly in them private to the user (files 0600, folders 0700),
    wherever an earlier version or another product left them wider. Links
    are left alone. Called when a usage session starts. */
void makeSupportFilesPrivate();

/** Writes text (as UTF-8, line ends untouched) to a temporary file beside
    the target, readable by the user only (0600), and moves it over the
    target. Returns false, leaving the old file in place, when the write or
    the move failed. */
bool replaceFileWithText (const juce::File& target, const juce::String& text);

/** Deletes the files in a folder whose names match a wildcard pattern;
    failures are ignored. */
void deleteFilesMatching (const juce::File& folder, const juce::String& pattern);

} // namespace orvel::telemetry
