/*
 * Finds a name for the process's effective user: the full name from the password database, else
 * the account name there, else JUCE's answer.
 */
#include "platform/LogonName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tarvik::platform
{

juce::String fullNameFromComment (const juce::String& comment)
{
    // "Full Name,Room 12" gives "Full Name"; text without a comma is kept whole.
    return comment.upToFirstOccurrenceOf (",", false, false).trim();
}

juce::String logonName()
{
    long bufferSize = sysconf (_SC_GETPW_R_SIZE_MAX);

    if (bufferSize <= 0)
        bufferSize = 16384;

    // The strings in entry point into this buffer, so it must outlive their use.
    std::vector<char> buffer ((size_t) bufferSize);
    passwd entry {};
    passwd* found = nullptr;

    if (getpwuid_r (geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    {
        const auto fullName = fullNameFromComment (juce::String::fromUTF8 (found->pw_gecos != nullptr ? found->pw_gecos : ""));

        if (fullName.isNotEmpty())
            return fullName;

        if (found->pw_name != nullptr && *found->pw_name != 0)
            return juce::String::fromUTF8 (found->pw_name);
    }

    return juce::SystemStats::getLogonName();
}

} // namespace tarvik::platform
