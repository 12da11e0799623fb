#include "telemetry/UsageUpload.h"

#include "telemetry/CrashReporter.h"
#include "telemetry/SupportFolder.h"
#include "telemetry/UsageQueue.h"

namespace orvel::telemetry
{
namespace
{
constexpr juce::int64 minimumGapSeconds = 86399;
constexpr int connectionTimeoutMs = 5000;

juce::int64 jsonBytes (const juce::var& value)
{
    return static_cast<juce::int64> (juce::JSON::toString (value, true).getNumBytesAsUTF8());
}

void addCrashReportToBatch (const juce::File& file, TelemetryBatch& batch, juce::Array<juce::var>& events, juce::int64& used)
{
    auto record = juce::JSON::parse (file.loadFileAsString());
    auto* object = record.getDynamicObject();

    // A record cut short or damaged can never be sent: it goes.
    if (object == nullptr)
    {
        file.deleteFile();
        return;
    }

    if (object->hasProperty ("at"))
        object->setProperty ("start", isoTimeUtc (static_cast<juce::int64> (object->getProperty ("at"))));

    const auto bytes = jsonBytes (record);

    if (used + bytes + 2 > batchBudgetBytes)
        return;     // waits for a later batch

    used += bytes + 2;
    events.add (record);
    batch.crashFiles.add (file);
}

bool isLoopbackIpv4 (const juce::String& host)
{
    juce::StringArray parts;
    parts.addTokens (host, ".", {});

    if (parts.size() != 4)
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return parts[0].getIntValue() == 127;
}

} // namespace

void UploadCanceller::cancel()
{
    std::lock_guard<std::mutex> guard (lock);
    cancelled.store (true);

    if (active != nullptr)
        active->cancel();
}

bool UploadCanceller::attach (juce::WebInputStream& stream)
{
    std::lock_guard<std::mutex> guard (lock);

    if (cancelled.load())
        return false;

    active = &stream;
    return true;
}

void UploadCanceller::detach()
{
    std::lock_guard<std::mutex> guard (lock);
    active = nullptr;
}

juce::String usageServiceAddress()
{
    const auto configured = juce::SystemStats::getEnvironmentVariable ("ORVEL_CONNECT_SERVER", {});
    return configured.isNotEmpty() ? configured : juce::String (builtInServiceAddress);
}

bool isAllowedUploadAddress (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    if (! address.contains ("://"))
        return false;

    const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);

    if (authority.isEmpty())
        return false;

    if (scheme == "https")
        return true;

    // Plain http only to this computer; "user@host" forms are refused outright.
    if (scheme != "http" || authority.containsChar ('@'))
        return false;

    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", false, false) == "[::1";

    return isLoopbackIpv4 (authority.upToFirstOccurrenceOf (":", false, false));
}

bool isUploadDue (const juce::String& product)
{
    const auto stamp = sentStampFile (product);
    const auto text = stamp.existsAsFile() ? stamp.loadFileAsString().trim() : juce::String();
    const auto digits = text.initialSectionContainingOnly ("0123456789");
    const auto last = digits.isEmpty() ? juce::int64 (0) : digits.getLargeIntValue();

    return last < 1 || unixTimeNow() - last > minimumGapSeconds;
}

bool buildTelemetryBatch (const juce::String& product, const Consent& consent, TelemetryBatch& batch)
{
    juce::int64 used = consent.deviceId.length() + 64;
    juce::Array<juce::var> events;

    if (consent.crash)
        for (const auto& file : listCrashReports (product))
            addCrashReportToBatch (file, batch, events, used);

    for (const auto& file : listApprovedCrashReports (product))
        addCrashReportToBatch (file, batch, events, used);

    if (consent.usage)
    {
        std::lock_guard<std::mutex> lock (telemetryFileLock());

        for (const auto& line : readQueueLines (queueFile (product)))
        {
            const auto bytes = static_cast<juce::int64> (line.getNumBytesAsUTF8());

            if (bytes + used + 2 > batchBudgetBytes)
                break;

            batch.lines.add (line);
            const auto record = juce::JSON::parse (line);

            // A line that is not a record is carried without an event, so
            // that a successful upload clears it from the queue.
            if (record.getDynamicObject() != nullptr)
            {
                events.add (record);
                used += bytes + 2;
            }
        }
    }

    if (events.isEmpty() || consent.deviceId.isEmpty())
        return false;

    auto* body = new juce::DynamicObject();
    juce::var bodyVar (body);
    body->setProperty ("v", 1);
    body->setProperty ("deviceId", consent.deviceId);
    body->setProperty ("events", events);
    batch.body = juce::JSON::toString (bodyVar, true);
    return true;
}

void markBatchSent (const juce::String& product, const TelemetryBatch& batch)
{
    {
        std::lock_guard<std::mutex> lock (telemetryFileLock());
        const auto file = queueFile (product);
        auto lines = readQueueLines (file);
        auto sent = batch.lines;
        juce::StringArray remaining;

        for (const auto& line : lines)
        {
            const auto index = sent.indexOf (line);

            if (index >= 0)
                sent.remove (index);
            else
                remaining.add (line);
        }

        if (remaining.isEmpty())
            file.deleteFile();
        else
            rewriteQueueLines (file, remaining);
    }

    for (const auto& file : batch.crashFiles)
        file.deleteFile();
}

int postTelemetryBatch (const juce::String& address, const juce::String& body, UploadCanceller* canceller)
{
    if (! isAllowedUploadAddress (address))
        return 0;

    // Taken as it stands: parsing would re-escape a route passed as a query value.
    const auto url = juce::URL::createWithoutParsing (address)
                         .withPOSTData (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));

    juce::WebInputStream stream (url, true);
    stream.withExtraHeaders ("Content-Type: application/json\r\nAccept: application/json")
          .withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (0);

    if (canceller != nullptr && ! canceller->attach (stream))
        return 0;

    int status = 0;

    if (stream.connect (nullptr))
    {
        // The reply is read to the end and ignored: only the status counts.
        char ignored[4096];

        while (! stream.isExhausted() && (canceller == nullptr || ! canceller->isCancelled()))
            if (stream.read (ignored, sizeof (ignored)) <= 0)
                break;

        status = stream.getStatusCode();
    }

    if (canceller != nullptr)
        canceller->detach();

    return status;
}

int sendPendingReports (const juce::String& product, UploadCanceller* canceller)
{
    const auto consent = refreshConsentFlags();

    if (! isUploadDue (product))
        return -1;

    const auto address = usageServiceAddress();

    if (! isAllowedUploadAddress (address))
        return -1;

    TelemetryBatch batch;

    if (! buildTelemetryBatch (product, consent, batch))
        return -1;

    createPrivateFolder (usageFolder());
    replaceFileWithText (sentStampFile (product), juce::String (unixTimeNow()));

    const auto status = postTelemetryBatch (address + batchRoute, batch.body, canceller);

    if (status == 200)
        markBatchSent (product, batch);

    return status;
}

} // namespace orvel::telemetry
