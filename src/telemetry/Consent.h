#pragma once

#include <juce_core/juce_core.h>

namespace orvel::telemetry
{

/** The user's answers as stored in "privacy.json" (see consentFile()).
    A missing file, or one that is not a JSON object, reads as never asked. */
struct Consent
{
    bool asked = false;          // the file exists and holds a JSON object
    bool usage = false;          // share anonymous usage
    bool crash = false;          // send crash reports
    juce::String askedAt;        // UTC time of the answer, as isoTimeUtc writes it
    juce::String deviceId;       // random UUID of this computer, empty until first needed
    int policyVersion = 0;
};

/** Reads the consent file. Takes no lock: the file is only ever replaced in
    one move. Any thread. */
Consent readConsent();

/** Merge-writes the consent file: keys of other products keep their values
    and places, "v", "usage", "crash", "askedAt", "deviceId" and
    "policyVersion" are set as described by the arguments. keepAskedAt keeps
    a non-empty stored "askedAt"; ensureDeviceId adds a random device id when
    none is stored. Creates the support folder when missing. Returns false,
    leaving the old file in place, when it could not be replaced.
    The caller holds telemetryFileLock(). */
bool writeConsent (bool usage, bool crash, bool keepAskedAt, bool ensureDeviceId);

/** Stores a consent answer of the user and applies its side effects: with
    usage off every product's queue and session record files go, with crash
    reports turned off every waiting crash record goes, with both off the
    sent stamps and the empty usage folders go too. Then both process-wide
    flags follow the answer. Returns whether the consent file was written
    (the flags and deletions happen either way). Takes telemetryFileLock();
    any thread but the audio thread. */
bool setConsent (bool usage, bool crash);

/** Reads the consent and sets the usage-sharing flag to (asked and usage)
    and the crash reporter's flag to (asked and crash). Returns the consent. */
Consent refreshConsentFlags();

/** The process-wide usage-sharing flag: true exactly while the user agreed to
    share usage. False in every new process until refreshConsentFlags().
    Lock-free; any thread. */
bool isUsageSharingOn() noexcept;

/** A new random (version 4) UUID in its dashed, lower-case form. */
juce::String makeDeviceId();

} // namespace orvel::telemetry
