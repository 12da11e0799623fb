#pragma once

#include <juce_events/juce_events.h>

#include <map>
#include <mutex>
#include <string>

namespace orvel::telemetry
{

/** The usage session of this run: feature counts and error names for the
    usage reports. One per process (getInstance), owned by itself; the
    application starts it at start-up and finishes it at shutdown.

    Nothing is counted, written or queued while the user has not agreed to
    share usage (isUsageSharingOn), before start() or after finish(). The
    counts are written to the session record file every five minutes so
    that they survive a crash; the record left by a run that died is queued
    at the next start. Errors are queued at once.

    start, finish, applyConsent and the timer run on the message thread.
    countFeature and reportError may be called from any thread except the
    audio thread: they lock and may write files. The session's mutex guards
    the counts and is never held while telemetryFileLock() is taken. */
class Session : public juce::Timer
{
public:
    ~Session() override;

    static Session& getInstance();

    /** True for a name of 1 to 40 characters of a-z, 0-9 and underscore. */
    static bool isValidName (const juce::String& name);

    /** Adds one use of the named feature; ignored for an invalid name, before
        start, or while usage sharing is off. Never from the audio thread. */
    static void countFeature (const juce::String& name);

    /** Queues one error record of that name at once; same rules as
        countFeature. Never from the audio thread. */
    static void reportError (const juce::String& code);

    /** Begins the run: reads the consent, installs the crash reporter, queues
        a session record left by a run that did not end, and starts the
        five-minute timer. */
    void start (const juce::String& product, const juce::String& version);

    /** Ends the run: queues the final record when usage is shared, deletes
        the session record file and forgets the product. */
    void finish();

    /** The audio set-up reported in the session record (0 = not given). */
    void setAudioInfo (double sampleRate, int bufferSize);

    /** After a consent answer: re-reads the consent; clears the counts when
        usage sharing is now off. */
    void applyConsent();

    /** The session record as it stands (see the queue's record forms). */
    juce::var buildSessionRecord() const;

    /** Replaces the session record file with the current record. */
    void timerCallback() override;

private:
    Session() = default;

    void count (const juce::String& name);
    void queueError (const juce::String& code);
    void queueLeftoverRecord (const juce::String& product, bool usageOn);

    mutable std::mutex mutex;
    juce::String product, version;
    juce::int64 startUnix = 0;
    double startMs = 0.0;
    std::map<std::string, int> featureCounts;
    double sampleRate = 0.0;
    int bufferSize = 0;

    JUCE_DECLARE_NON_COPYABLE (Session)
};

} // namespace orvel::telemetry
