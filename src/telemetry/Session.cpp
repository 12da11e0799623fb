/*
 * Gathers feature counts and run details in memory and turns them into JSON records for the upload
 * queue. start() stamps the run, prepares crash reporting and queues what a broken run left
 * behind; the timer keeps a copy of the current record on disk; finish() queues the final one and
 * removes that copy. A non-empty product marks a running session, so counting, errors and the
 * timer do nothing without it. Methods copy what they need under the mutex and release it before
 * file work.
 */
#include "telemetry/Session.h"

#include "telemetry/Consent.h"
#include "telemetry/CrashReporter.h"
#include "telemetry/SupportFolder.h"
#include "telemetry/SystemInfo.h"
#include "telemetry/UsageQueue.h"

namespace orvel::telemetry
{
namespace
{
constexpr int sessionRecordIntervalMs = 300000;
} // namespace

Session::~Session()
{
    stopTimer();
}

Session& Session::getInstance()
{
    static Session session;
    return session;
}

bool Session::isValidName (const juce::String& name)
{
    return name.length() >= 1 && name.length() <= 40
        && name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_");
}

void Session::countFeature (const juce::String& name)
{
    if (isUsageSharingOn() && isValidName (name))
        getInstance().count (name);
}

void Session::reportError (const juce::String& code)
{
    if (isUsageSharingOn() && isValidName (code))
        getInstance().queueError (code);
}

void Session::count (const juce::String& name)
{
    std::lock_guard<std::mutex> lock (mutex);

    // operator[] adds a missing name with 0, so its first use gives 1.
    if (product.isNotEmpty())
        ++featureCounts[name.toStdString()];
}

void Session::queueError (const juce::String& code)
{
    juce::String productNow, versionNow;

    {
        // Held only for the two copies: appendToQueue() runs without the mutex, so queueing an
        // error does not block threads that are counting.
        std::lock_guard<std::mutex> lock (mutex);
        productNow = product;
        versionNow = version;
    }

    if (productNow.isEmpty())
        return;

    auto* record = new juce::DynamicObject();
    record->setProperty ("t", "error");
    record->setProperty ("product", productNow);
    record->setProperty ("kind", "app");
    record->setProperty ("version", versionNow);
    record->setProperty ("code", code);
    record->setProperty ("start", isoTimeUtc (unixTimeNow()));
    // The var takes shared ownership of the raw object, which is freed with its last reference.
    appendToQueue (productNow, juce::var (record));
}

void Session::start (const juce::String& newProduct, const juce::String& newVersion)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        product = newProduct;
        version = newVersion;
        startUnix = unixTimeNow();
        startMs = juce::Time::getMillisecondCounterHiRes();
        featureCounts.clear();
        sampleRate = 0.0;
        bufferSize = 0;
    }

    // Earlier versions left these readable by everyone; privacy.json holds the device id.
    makeSupportFilesPrivate();

    const auto consent = refreshConsentFlags();
    const auto info = SystemInfo::current();
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();

    CrashReporter::install (newProduct.toRawUTF8(), newVersion.toRawUTF8(), info.os.toRawUTF8(),
                            info.osVersion.toRawUTF8(), info.cpu.toRawUTF8(),
                            crashFolder().getFullPathName().toRawUTF8(), executable.toRawUTF8());

    // Runs before the timer starts, because the timer's callback replaces the same file and would
    // overwrite the earlier run's record.
    queueLeftoverRecord (newProduct, consent.asked && consent.usage);
    startTimer (sessionRecordIntervalMs);
}

void Session::queueLeftoverRecord (const juce::String& forProduct, bool usageOn)
{
    const auto file = sessionRecordFile (forProduct);

    if (! file.existsAsFile())
        return;

    const auto record = juce::JSON::parse (file.loadFileAsString());
    // Deleted before it is queued, and also when it is unreadable or sharing is off, so a leftover
    // is handled at one start only.
    file.deleteFile();

    if (usageOn && record.getDynamicObject() != nullptr)
        appendToQueue (forProduct, record);
}

void Session::finish()
{
    stopTimer();

    juce::String productNow;

    {
        std::lock_guard<std::mutex> lock (mutex);
        productNow = product;
    }

    if (productNow.isEmpty())
        return;

    const auto consent = refreshConsentFlags();

    // The record must be built while product is still set, since it reads that field.
    if (consent.asked && consent.usage)
        appendToQueue (productNow, buildSessionRecord());

    // Otherwise the next start() would take this finished run for a broken one and queue it again.
    sessionRecordFile (productNow).deleteFile();

    std::lock_guard<std::mutex> lock (mutex);
    product.clear();
}

void Session::setAudioInfo (double newSampleRate, int newBufferSize)
{
    std::lock_guard<std::mutex> lock (mutex);
    // start() resets both values to 0, so they must be given after it.
    sampleRate = newSampleRate;
    bufferSize = newBufferSize;
}

void Session::applyConsent()
{
    const auto consent = refreshConsentFlags();

    if (! (consent.asked && consent.usage))
    {
        std::lock_guard<std::mutex> lock (mutex);
        featureCounts.clear();
    }
}

// Locks the mutex itself; std::mutex is not recursive, so a caller must not hold it.
juce::var Session::buildSessionRecord() const
{
    const auto info = SystemInfo::current();
    auto* record = new juce::DynamicObject();
    auto* features = new juce::DynamicObject();
    juce::var result (record);
    juce::var featuresVar (features);
    juce::int64 startUnixNow = 0;
    double startMsNow = 0.0;

    {
        std::lock_guard<std::mutex> lock (mutex);
        record->setProperty ("t", "session");
        record->setProperty ("product", product);
        record->setProperty ("kind", "app");
        record->setProperty ("version", version);
        record->setProperty ("os", info.os);

        if (info.osVersion.isNotEmpty())
            record->setProperty ("osVersion", info.osVersion);

        record->setProperty ("cpu", info.cpu);

        if (info.country.isNotEmpty())
            record->setProperty ("country", info.country);

        // A value that was not given is left out of the record rather than written as 0.
        if (sampleRate > 0.0)
            record->setProperty ("sampleRate", static_cast<juce::int64> (sampleRate));

        if (bufferSize > 0)
            record->setProperty ("bufferSize", bufferSize);

        for (const auto& [name, uses] : featureCounts)
            features->setProperty (juce::Identifier (juce::String (name)), uses);

        startUnixNow = startUnix;
        startMsNow = startMs;
    }

    record->setProperty ("start", isoTimeUtc (startUnixNow));
    // Uses the millisecond counter, which a change of the system clock does not move, and drops
    // the fraction: 90500 ms gives 90.
    record->setProperty ("durationSec", static_cast<juce::int64> ((juce::Time::getMillisecondCounterHiRes() - startMsNow) / 1000.0));
    record->setProperty ("features", featuresVar);
    return result;
}

void Session::timerCallback()
{
    juce::String productNow;

    {
        std::lock_guard<std::mutex> lock (mutex);
        productNow = product;
    }

    if (productNow.isEmpty() || ! isUsageSharingOn())
        return;

    const auto folder = usageFolder();

    // Without the folder this tick writes nothing; the counts stay in memory and the next tick
    // tries again.
    if (createPrivateFolder (folder))
        replaceFileWithText (sessionRecordFile (productNow), juce::JSON::toString (buildSessionRecord(), true));
}

} // namespace orvel::telemetry
