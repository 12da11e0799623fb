/*
 * Describes the computer from the kernel release, the compiler's target macros and the user's
 * locale. Nothing is cached, so each call works its answer out again.
 */
#include "platform/SystemIdentity.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>

namespace tarvik::platform
{

juce::String operatingSystemVersion()
{
    struct utsname names {};

    if (::uname (&names) != 0)
        return {};

    return juce::String (names.release).initialSectionContainingOnly ("0123456789.");
}

// Settled when the program is built: a 32-bit x86 build says "x86" on a 64-bit kernel too.
juce::String processorArchitecture()
{
   #if defined (__x86_64__) || defined (_M_X64)
    return "x64";
   #elif defined (__aarch64__)
    return "arm64";
   #elif defined (__i386__)
    return "x86";
   #else
    return "other";
   #endif
}

namespace
{
// "de_DE.UTF-8@euro" -> "DE".
juce::String territoryOfLocaleName (const juce::String& name)
{
    // "C.UTF-8" has no underscore and gives empty text.
    if (! name.containsChar ('_'))
        return {};

    return name.fromFirstOccurrenceOf ("_", false, false)
               .upToFirstOccurrenceOf (".", false, false)
               .upToFirstOccurrenceOf ("@", false, false);
}
} // namespace

juce::String localeCountry()
{
    // A locale object of its own, so the process's locale is left alone.
    if (auto locale = ::newlocale (LC_ADDRESS_MASK, "", static_cast<locale_t> (nullptr)))
    {
        const juce::String country (::nl_langinfo_l (_NL_ADDRESS_COUNTRY_AB2, locale));
        ::freelocale (locale);

        if (country.isNotEmpty())
            return country;
    }

    for (auto* variable : { "LC_ALL", "LC_ADDRESS", "LANG" })
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

        // The first variable that is set decides, even without a territory: LC_ALL=C beside
        // LANG=de_DE.UTF-8 gives empty text, since LC_ALL overrides LANG.
        if (value.isNotEmpty())
            return territoryOfLocaleName (value);
    }

    return {};
}

} // namespace tarvik::platform
