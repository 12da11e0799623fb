#include "mainwindow/EngineerPin.h"

#include <sodium.h>

namespace tarvik
{
namespace
{
const char* const oldSalt = "pelo-vantz:";

bool sodiumReady()
{
    // sodium_init is safe to call again; 1 means it already ran.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

juce::String hashEngineerPin (const juce::String& pin)
{
    return juce::String::toHexString ((juce::String (oldSalt) + pin.trim()).hashCode64());
}

bool isOldPinHash (const juce::String& stored)
{
    return stored.length() >= 1 && stored.length() <= 16 && stored.containsOnly ("0123456789abcdef");
}

juce::String makeEngineerPinHash (const juce::String& pin)
{
    if (! sodiumReady())
        return {};

    const auto text = pin.trim().toStdString();
    char out[crypto_pwhash_STRBYTES] {};

    if (crypto_pwhash_str (out, text.data(), (unsigned long long) text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                           crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};

    return juce::String (out);
}

bool isUsablePinHash (const juce::String& stored)
{
    if (isOldPinHash (stored))
        return true;

    if (! sodiumReady() || stored.isEmpty())
        return false;

    const auto text = stored.toStdString();

    if (text.size() >= crypto_pwhash_STRBYTES)
        return false;

    // The library reads a hash cut short as a shorter one, which no PIN can
    // ever match: only the whole form this program writes (a 16-byte salt and
    // a 32-byte hash, unpadded base64) counts.
    const auto fields = juce::StringArray::fromTokens (stored, "$", {});
    if (fields.size() != 6 || fields[4].length() != 22 || fields[5].length() != 43)
        return false;

    // -1: not a hash the library can read; 0 or 1 (other limits) can still match.
    return crypto_pwhash_str_needs_rehash (text.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE)
           != -1;
}

bool isValidNewPin (const juce::String& pin, const juce::String& again)
{
    const auto first = pin.trim();
    return first.length() >= 4 && first.containsOnly ("0123456789") && first == again.trim();
}

PinCheck checkEngineerPin (const juce::String& pin, const juce::String& stored)
{
    if (isOldPinHash (stored))
        return hashEngineerPin (pin) == stored ? PinCheck::rightOldForm : PinCheck::wrong;

    if (! isUsablePinHash (stored))
        return PinCheck::wrong;

    const auto text = pin.trim().toStdString();
    const auto hash = stored.toStdString();
    return crypto_pwhash_str_verify (hash.c_str(), text.data(), (unsigned long long) text.size()) == 0 ? PinCheck::right
                                                                                                     : PinCheck::wrong;
}

int UnlockWaits::nextWaitMs() const noexcept
{
    if (wrongInARow < freeTries)
        return 0;

    auto wait = firstWaitMs;

    for (int i = freeTries; i < wrongInARow && wait < longestWaitMs; ++i)
        wait *= 2;

    return juce::jmin (wait, longestWaitMs);
}

} // namespace tarvik
