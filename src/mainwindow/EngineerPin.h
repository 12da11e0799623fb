#pragma once

#include <juce_core/juce_core.h>

namespace tarvik
{

/*  The engineer PIN of volunteer mode: the rule a new PIN must meet, the
    stored form ("volunteer.pinHash"), the check of a typed PIN and the waits
    after wrong ones. Free functions without state and one small counter;
    message thread (the hashing takes a moment: it is meant to). */

/** The form older versions stored: the 64-bit string hash of "pelo-vantz:"
    and the trimmed PIN, as lower-case hexadecimal without leading zeros.
    It is only ever compared, never written. */
juce::String hashEngineerPin (const juce::String& pin);

/** True for the older form: 1 to 16 lower-case hexadecimal digits. */
bool isOldPinHash (const juce::String& stored);

/** The form stored now: the trimmed PIN through libsodium's password hash
    (Argon2id at its interactive limits), whose text carries its own salt
    and limits. Empty when the hash could not be made (out of memory). */
juce::String makeEngineerPinHash (const juce::String& pin);

/** True when a PIN can match the stored text: either form, well made. */
bool isUsablePinHash (const juce::String& stored);

/** True when the two typed texts, trimmed, are the same PIN of 4 or more
    digits 0 to 9 (no upper limit). */
bool isValidNewPin (const juce::String& pin, const juce::String& again);

enum class PinCheck
{
    wrong,
    right,
    rightOldForm // right, and the stored text should be rewritten in the form of today
};

/** Checks a typed PIN (trimmed) against the stored text of either form;
    anything unusable is wrong. */
PinCheck checkEngineerPin (const juce::String& pin, const juce::String& stored);

/** Wrong PINs in a row: the first tries are checked at once, every try
    after the third wrong one in a row only after a wait that doubles from
    2 s (to at most 5 minutes). A right PIN clears it. */
class UnlockWaits
{
public:
    static constexpr int freeTries = 3;
    static constexpr int firstWaitMs = 2000;
    static constexpr int longestWaitMs = 300000;

    /** How long the next try waits before it is checked: 0 while fewer than
        three wrong PINs came in a row. */
    int nextWaitMs() const noexcept;

    void noteWrong() noexcept { ++wrongInARow; }
    void noteRight() noexcept { wrongInARow = 0; }
    int getWrongInARow() const noexcept { return wrongInARow; }

private:
    int wrongInARow = 0;
};

} // namespace tarvik
