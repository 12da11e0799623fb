/*
 * Finds a product's crash records by file name and tracks their state by place: waiting records
 * lie in the crash folder, approving moves them to the approved folder, and discarding deletes the
 * waiting ones.
 */
#include "telemetry/Consent.h"
#include "telemetry/CrashReporter.h"
#include "telemetry/SupportFolder.h"

namespace orvel::telemetry
{
namespace
{
juce::Array<juce::File> recordsIn (const juce::File& folder, const juce::String& product)
{
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, "crash-" + product + "-*.json");
    files.sort();
    return files;
}
} // namespace

juce::Array<juce::File> listCrashReports (const juce::String& product)         { return recordsIn (crashFolder(), product); }
juce::Array<juce::File> listApprovedCrashReports (const juce::String& product) { return recordsIn (approvedFolder(), product); }

void approveCrashReports (const juce::String& product)
{
    std::lock_guard<std::mutex> lock (telemetryFileLock());

    // The sender needs a device id to send the approved records.
    const auto consent = readConsent();

    // writeConsent() relies on the lock taken above. Passing consent.asked as keepAskedAt
    // preserves the time of an earlier answer.
    if (consent.deviceId.isEmpty())
        writeConsent (consent.usage, consent.crash, consent.asked, true);

    const auto waiting = listCrashReports (product);

    if (waiting.isEmpty())
        return;

    const auto approved = approvedFolder();

    // On failure the records stay in the crash folder, where a later approval finds them again.
    if (! createPrivateFolder (approved))
        return;

    for (const auto& file : waiting)
        file.moveFileTo (approved.getChildFile (file.getFileName()));
}

void discardCrashReports (const juce::String& product)
{
    for (const auto& file : listCrashReports (product))
        file.deleteFile();
}

} // namespace orvel::telemetry
