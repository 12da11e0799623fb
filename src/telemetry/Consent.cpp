#include "telemetry/Consent.h"

#include "telemetry/CrashReporter.h"
#include "telemetry/SupportFolder.h"

#include <atomic>
#include <random>

namespace orvel::telemetry
{
namespace
{
std::atomic<bool> usageSharing { false };

void setUsageSharing (bool on) noexcept { usageSharing.store (on); }

// The stored object, or an empty one when the file is missing or not an object.
juce::DynamicObject::Ptr loadConsentObject()
{
    const auto file = consentFile();

    if (! file.existsAsFile())
        return {};

    const auto parsed = juce::JSON::parse (file.loadFileAsString());

    if (auto* object = parsed.getDynamicObject())
        return object;

    return {};
}

void removeFolderIfEmpty (const juce::File& folder)
{
    // Hidden files count too: the folder goes only when nothing at all is left.
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        folder.deleteFile();
}
} // namespace

Consent readConsent()
{
    Consent consent;
    auto object = loadConsentObject();

    if (object == nullptr)
        return consent;

    consent.asked = true;
    consent.usage = static_cast<bool> (object->getProperty ("usage"));
    consent.crash = static_cast<bool> (object->getProperty ("crash"));
    consent.askedAt = object->getProperty ("askedAt").toString();
    consent.deviceId = object->getProperty ("deviceId").toString();
    consent.policyVersion = static_cast<int> (object->getProperty ("policyVersion"));
    return consent;
}

bool writeConsent (bool usage, bool crash, bool keepAskedAt, bool ensureDeviceId)
{
    auto object = loadConsentObject();

    if (object == nullptr)
        object = new juce::DynamicObject();

    object->setProperty ("v", 1);
    object->setProperty ("usage", usage);
    object->setProperty ("crash", crash);

    const auto storedAskedAt = object->getProperty ("askedAt");

    if (! (keepAskedAt && storedAskedAt.isString() && storedAskedAt.toString().isNotEmpty()))
        object->setProperty ("askedAt", isoTimeUtc (unixTimeNow()));

    if (ensureDeviceId && object->getProperty ("deviceId").toString().isEmpty())
        object->setProperty ("deviceId", makeDeviceId());

    object->setProperty ("policyVersion", 1);

    const auto folder = supportFolder();

    if (! createPrivateFolder (folder))
        return false;

    // JUCE's multi-line form already ends its lines with CR LF.
    const auto text = juce::JSON::toString (juce::var (object.get())) + "\r\n";
    return replaceFileWithText (consentFile(), text);
}

bool setConsent (bool usage, bool crash)
{
    const auto before = readConsent();
    bool written = false;

    {
        std::lock_guard<std::mutex> lock (telemetryFileLock());
        written = writeConsent (usage, crash, false, usage || crash);

        if (! usage)
        {
            deleteFilesMatching (usageFolder(), "queue-*.jsonl");
            deleteFilesMatching (usageFolder(), "session-*.json");
        }
    }

    if (! crash && (before.crash || ! before.asked))
    {
        deleteFilesMatching (crashFolder(), "*.json");
        deleteFilesMatching (crashFolder(), "*.part");
        deleteFilesMatching (approvedFolder(), "*.json");
    }

    if (! usage && ! crash)
    {
        deleteFilesMatching (usageFolder(), "sent-*.txt");
        removeFolderIfEmpty (approvedFolder());
        removeFolderIfEmpty (crashFolder());
        removeFolderIfEmpty (usageFolder());
    }

    setUsageSharing (usage);
    CrashReporter::setEnabled (crash);
    return written;
}

Consent refreshConsentFlags()
{
    const auto consent = readConsent();
    setUsageSharing (consent.asked && consent.usage);
    CrashReporter::setEnabled (consent.asked && consent.crash);
    return consent;
}

bool isUsageSharingOn() noexcept
{
    return usageSharing.load();
}

juce::String makeDeviceId()
{
    // The operating system's random source, not JUCE's time-seeded one, so
    // that two computers set up at the same moment never share an id.
    std::random_device source;
    juce::uint8 bytes[16];

    for (size_t i = 0; i < sizeof (bytes); i += 4)
    {
        const auto word = source();

        for (size_t b = 0; b < 4; ++b)
            bytes[i + b] = static_cast<juce::uint8> (word >> (8 * b));
    }

    bytes[6] = static_cast<juce::uint8> ((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<juce::uint8> ((bytes[8] & 0x3f) | 0x80);
    return juce::Uuid (bytes).toDashedString();
}

} // namespace orvel::telemetry
