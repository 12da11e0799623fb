// The engineer PIN: the rule for a new one, the older stored form against
// the string hash it was made with, the stored form of today, and the
// waits after wrong PINs.
#include "mainwindow/EngineerPin.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (EngineerPin, theOlderFormIsTheSaltedStringHashInLowerCaseHex)
{
    // 101-based 64-bit string hashes of "pelo-vantz:" + PIN, worked out apart.
    struct Case { const char* pin; const char* hash; };

    // The hash multiplies by 101 for each character and wraps at 64 bits, so PINs of equal length
    // can be checked against each other. 1234 lies 1 * 101^3 + 2 * 101^2 + 3 * 101 + 4 = 1051010
    // above 0000, which is 100982 in hex and the exact difference between the first two values.
    for (const auto& c : { Case { "1234", "558b95b1d5536f14" }, Case { "0000", "558b95b1d5436592" },
                           Case { "4321", "558b95b1d582c05c" }, Case { "123456789012", "6ef54cf44174d6d2" } })
    {
        EXPECT_EQ (hashEngineerPin (c.pin), c.hash) << c.pin;
        EXPECT_EQ (hashEngineerPin (juce::String (" ") + c.pin + "\t"), c.hash) << "trimmed";
    }

    // The old form is 1 to 16 lower-case hex digits, without leading zeros being required. Upper
    // case, a 17th digit, a space or the prefix of the newer form rules a text out.
    for (const auto* stored : { "0", "558b95b1d5536f14", "a1" })
        EXPECT_TRUE (isOldPinHash (stored)) << stored;

    for (const auto* stored : { "", "558B95B1D5536F14", "1558b95b1d5536f14", "12 4", "$argon2id$" })
        EXPECT_FALSE (isOldPinHash (stored)) << stored;
}

TEST (EngineerPin, theStoredFormCarriesItsSaltAndMatchesOnlyItsPin)
{
    const auto hash = makeEngineerPinHash (" 4321");
    ASSERT_TRUE (hash.startsWith ("$argon2id$")) << hash;
    // Because the salt differs, two hashes of one PIN are never compared as strings;
    // checkEngineerPin has to do the matching.
    EXPECT_NE (hash, makeEngineerPinHash ("4321")) << "a salt of its own each time";
    EXPECT_FALSE (hash.contains ("4321"));
    EXPECT_TRUE (isUsablePinHash (hash));

    EXPECT_EQ (checkEngineerPin ("4321", hash), PinCheck::right);
    EXPECT_EQ (checkEngineerPin ("  4321 ", hash), PinCheck::right);
    EXPECT_EQ (checkEngineerPin ("4322", hash), PinCheck::wrong);
    EXPECT_EQ (checkEngineerPin ("", hash), PinCheck::wrong);

    // The older form matches once, and says it wants rewriting.
    EXPECT_EQ (checkEngineerPin ("1234", "558b95b1d5536f14"), PinCheck::rightOldForm);
    EXPECT_EQ (checkEngineerPin ("1235", "558b95b1d5536f14"), PinCheck::wrong);

    // Damaged texts match nothing.
    for (const auto& damaged : { juce::String(), hash.dropLastCharacters (6), hash.replace ("$argon2id$", "$argon9$"),
                                 juce::String ("not a hash"), hash + juce::String::repeatedString ("a", 200) })
    {
        // An unreadable stored text must refuse the right PIN as well: 4321 made the hash these
        // were cut from, and it still counts as wrong.
        EXPECT_FALSE (isUsablePinHash (damaged)) << damaged;
        EXPECT_EQ (checkEngineerPin ("4321", damaged), PinCheck::wrong) << damaged;
    }
}

TEST (EngineerPin, aNewPinIsFourOrMoreDigitsTypedTheSameTwice)
{
    struct Case { const char *pin, *again; bool valid; };

    // Spaces around an entry are trimmed before the two are compared, so " 4321" and "4321" agree,
    // but a space inside makes it invalid. Repeated digits are allowed, and twelve digits are not
    // too long.
    for (const auto& c : { Case { "123", "123", false }, Case { "12a4", "12a4", false }, Case { "1234", "1243", false },
                           Case { "", "", false }, Case { "12 34", "12 34", false },
                           Case { " 4321", "4321", true }, Case { "0000", "0000", true },
                           Case { "123456789012", "123456789012", true } })
        EXPECT_EQ (isValidNewPin (c.pin, c.again), c.valid) << "'" << c.pin << "' / '" << c.again << "'";
}

TEST (EngineerPin, afterThreeWrongPinsInARowEachTryWaitsTwiceAsLongUntilARightOne)
{
    UnlockWaits waits;
    std::vector<int> seen;

    for (int i = 0; i < 7; ++i)
    {
        // The wait is read before the wrong PIN is noted, so entry i is the wait after i wrong
        // ones: none up to two, 2000 after three, and 2000 * 2^3 = 16000 after six.
        seen.push_back (waits.nextWaitMs());
        waits.noteWrong();
    }

    EXPECT_EQ (seen, (std::vector<int> { 0, 0, 0, 2000, 4000, 8000, 16000 }));

    // That makes 47 in a row. Plain doubling would reach 2000 * 2^44, far beyond an int, so the
    // limit has to apply before the value overflows.
    for (int i = 0; i < 40; ++i)
        waits.noteWrong();

    EXPECT_EQ (waits.nextWaitMs(), UnlockWaits::longestWaitMs) << "it stops growing";

    // One right PIN clears the whole run, not just one step of it.
    waits.noteRight();
    EXPECT_EQ (waits.nextWaitMs(), 0);
    EXPECT_EQ (waits.getWrongInARow(), 0);
}

} // namespace
} // namespace tarvik
