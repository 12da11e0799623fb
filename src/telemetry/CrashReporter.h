#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orvel::telemetry
{

/** Writes one small JSON record when the process dies from a fatal signal,
    an uncaught exception or a pure virtual call, while the user allows crash
    reports. A set of functions over process-wide static buffers (no object):
    install() fills them on the message thread at start-up; the crash path
    uses only them, the stack and system calls (no heap, no locks, no JUCE),
    on whichever thread fails. At most one record is written per process. */
struct CrashReporter
{
    /** Copies the names into the static buffers (each cut at its capacity),
        builds the record's fixed start and, only the first time in the
        process, installs the fatal handlers. crashFolder is a full UTF-8
        path; moduleName the running executable's file name. */
    static void install (const char* product, const char* version, const char* os,
                         const char* osVersion, const char* cpu,
                         const char* crashFolder, const char* moduleName);

    /** Records are written only while this is on (off at start). Any thread. */
    static void setEnabled (bool enabled) noexcept;
    static bool isEnabled() noexcept;

    /** Builds the record for the named failure, with the current time and the
        calling thread's stack, and writes it with writeFile. Returns false
        (writing nothing) while disabled or before install. Crash-path safe. */
    static bool writeRecord (const char* signalName) noexcept;

    /** Writes "crash-<product>-<time>-<pid>.part" in the crash folder (creating
        the folder and its parent, one level each), then renames it to ".json".
        Returns false, leaving no file, when anything failed. Crash-path safe. */
    static bool writeFile (const char* record, std::size_t length, std::int64_t time) noexcept;

    /** The text for one stack frame, given its module's full path (null or
        empty when none) and the offset in it: "<file name>+0x<hex>" for this
        program and the maker's own or the system's libraries, "plugin" for a
        path inside a plug-in bundle, "other" for anything else, "?" without a
        module. Never a path. Writes at most capacity - 1 bytes and a zero. */
    static void describeFrame (const char* modulePath, std::uintptr_t offset, char* out, std::size_t capacity) noexcept;

    /** The three handlers the fatal-signal layer calls: the first one to run
        in the process writes the record, later ones write nothing; one that
        runs on another thread meanwhile returns only when that record is
        written, or after at most 5 seconds. */
    static void onFatalSignal (const char* signalName) noexcept;
    static void onUncaughtException() noexcept;
    static void onPureCall() noexcept;
};

/** This product's crash records waiting in the crash folder (not the
    approved ones): "crash-<product>-*.json". Message thread or sender thread. */
juce::Array<juce::File> listCrashReports (const juce::String& product);

/** This product's approved records: "crash-<product>-*.json" in the approved folder. */
juce::Array<juce::File> listApprovedCrashReports (const juce::String& product);

/** The user chose "Send report": makes sure the consent file holds a device
    id (keeping the stored answers), then moves every waiting record of the
    product into the approved folder. Takes telemetryFileLock(). */
void approveCrashReports (const juce::String& product);

/** The user chose "Don't send": deletes every waiting record of the product. */
void discardCrashReports (const juce::String& product);

} // namespace orvel::telemetry
