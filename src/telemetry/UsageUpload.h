#pragma once

#include "telemetry/Consent.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace orvel::telemetry
{

/** One upload: the request body and exactly what it carries, so that only
    that is removed after the service accepted it. Built and consumed on the
    sender's thread. */
struct TelemetryBatch
{
    juce::String body;
    juce::StringArray lines;             // queue lines taken, as read
    juce::Array<juce::File> crashFiles;  // crash record files taken
};

/** Lets another thread end an upload at once: the sender's stop request
    cancels the request that is running (connecting, sending or reading)
    instead of waiting for a slow service. */
class UploadCanceller
{
public:
    /** Ends the running request, if any, and every later one. Any thread. */
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** Called by the uploading thread around one request; attach returns
        false once cancelled. */
    bool attach (juce::WebInputStream& stream);
    void detach();

private:
    std::mutex lock;
    juce::WebInputStream* active = nullptr;
    std::atomic<bool> cancelled { false };
};

/** A batch's size budget in bytes: the device id's length + 64 to start,
    then every event's single-line JSON size + 2. */
constexpr juce::int64 batchBudgetBytes = 262144;

/** The upload route, appended to the base address as it stands. */
constexpr const char* batchRoute = "telemetry/batch";

/** The service's base address when "ORVEL_CONNECT_SERVER" is not set. The
    maker's real address belongs here; until then it names a reserved domain
    that never resolves, so nothing leaves the computer by default. */
constexpr const char* builtInServiceAddress = "https://connect.orvelaudio.example/api/?r=";

/** "ORVEL_CONNECT_SERVER" when set and not empty, else builtInServiceAddress. */
juce::String usageServiceAddress();

/** True for an https address, and for plain http only to a numeric loopback
    host (127.0.0.0/8 or [::1]); usage is never sent anywhere else. */
bool isAllowedUploadAddress (const juce::String& address);

/** Due when the sent stamp is missing, holds no number or a number below 1,
    or lies more than 86399 seconds in the past. */
bool isUploadDue (const juce::String& product);

/** Collects the batch: waiting crash records while crash reports are on,
    approved ones always, then the oldest queue lines while usage is on, all
    within batchBudgetBytes. Crash record files that are not JSON objects are
    deleted on the way. Returns false (nothing to send) when there are no
    events or no device id. Takes telemetryFileLock() to read the queue. */
bool buildTelemetryBatch (const juce::String& product, const Consent& consent, TelemetryBatch& batch);

/** After HTTP 200: removes exactly the batch's lines from the queue (one for
    one, so lines queued meanwhile stay) and deletes its crash files. */
void markBatchSent (const juce::String& product, const TelemetryBatch& batch);

/** POSTs the body to the address as JSON, with a 5000 ms connection
    time-out and no redirects. Returns the HTTP status, or 0 when no reply
    came, the address is not allowed or the upload was cancelled. */
int postTelemetryBatch (const juce::String& address, const juce::String& body, UploadCanceller* canceller = nullptr);

/** One whole upload for the product: re-reads the consent, checks the stamp,
    builds the batch, writes the stamp before sending (so a failure waits a
    day too) and marks the batch sent after HTTP 200. Returns the status, or
    -1 when nothing was sent. Sender's thread (or a test's). */
int sendPendingReports (const juce::String& product, UploadCanceller* canceller = nullptr);

} // namespace orvel::telemetry
