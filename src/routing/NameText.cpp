/*
 * Changes case and classifies characters through one locale object of its own, so the process
 * locale has no influence. The string functions send each character through the single-character
 * ones, which fall back to ASCII rules if no locale could be made.
 */
#include "routing/NameText.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace tarvik::nametext
{
namespace
{
// The C library's wide-character functions follow the process locale, so a
// name could match differently on a machine set to another language. Every
// test here goes through one locale made once for this purpose.
locale_t fixedTable() noexcept
{
    // Made on the first call and kept until the program ends. C++ initialises a local static once
    // even when threads arrive together.
    static const locale_t table = []
    {
        auto made = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) 0);

        if (made == (locale_t) 0)
            made = newlocale (LC_CTYPE_MASK, "C", (locale_t) 0);

        return made;
    }();

    return table;
}

template <typename Fn>
juce::String mapCharacters (const juce::String& text, Fn&& fn)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    // Maps one character to one character, so the text keeps its length in characters; only its
    // size in bytes may change.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        result += juce::String::charToString (fn (*p));

    return result;
}
} // namespace

juce::juce_wchar toUpper (juce::juce_wchar c) noexcept
{
    if (auto table = fixedTable(); table != (locale_t) 0)
        return (juce::juce_wchar) towupper_l ((wint_t) c, table);

    return (c >= 'a' && c <= 'z') ? (juce::juce_wchar) (c - 'a' + 'A') : c;
}

juce::juce_wchar toLower (juce::juce_wchar c) noexcept
{
    if (auto table = fixedTable(); table != (locale_t) 0)
        return (juce::juce_wchar) towlower_l ((wint_t) c, table);

    return (c >= 'A' && c <= 'Z') ? (juce::juce_wchar) (c - 'A' + 'a') : c;
}

bool isLetterOrDigit (juce::juce_wchar c) noexcept
{
    if (auto table = fixedTable(); table != (locale_t) 0)
        return iswalnum_l ((wint_t) c, table) != 0;

    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit (c);
}

bool isDigit (juce::juce_wchar c) noexcept
{
    // A plain range test without the table, so digits of other scripts don't count.
    return c >= '0' && c <= '9';
}

juce::String upper (const juce::String& text)
{
    return mapCharacters (text, [] (juce::juce_wchar c) { return toUpper (c); });
}

juce::String lower (const juce::String& text)
{
    return mapCharacters (text, [] (juce::juce_wchar c) { return toLower (c); });
}

} // namespace tarvik::nametext
