/*
 * Makes and checks the names that tie a sandboxed plug-in's shared block to its event. Both wrap
 * the same ten-digit id, and the checks strip the wrapping and test what remains. The cleanup
 * patterns repeat these prefixes, so they must change together.
 */
#include "plugins/SandboxAudioBlock.h"

#include "platform/PrivateRuntimeFolder.h"

#include <mutex>

namespace tarvik::sandbox
{
namespace
{
    constexpr int idLength = 10;
    // A file younger than this may still be getting its owner's lock.
    constexpr int staleAgeSeconds = 10;

    bool isId (const juce::String& text)
    {
        // Upper-case digits fail, as do path separators and dots.
        return text.length() == idLength && text.containsOnly ("0123456789abcdef");
    }
}

juce::String makeSandboxId()
{
    return juce::Uuid().toString().substring (0, idLength);
}

juce::String audioBlockFileName (const juce::String& id)
{
    return "tarvik-" + id + ".shm";
}

juce::String audioEventName (const juce::String& id)
{
    return "tv" + id;
}

bool isAudioBlockFileName (const juce::String& fileName)
{
    // "tarvik-0123abcdef.shm" leaves "0123abcdef", which passes.
    return fileName.startsWith ("tarvik-") && fileName.endsWith (".shm")
        && isId (fileName.fromFirstOccurrenceOf ("tarvik-", false, false).upToLastOccurrenceOf (".shm", false, false));
}

bool isAudioEventName (const juce::String& name)
{
    return name.startsWith ("tv") && isId (name.substring (2));
}

void removeStaleSandboxFilesOnce (const juce::File& privateFolder)
{
    static std::once_flag once;
    // The first caller's folder is the one cleaned; simultaneous callers wait until it finishes.
    std::call_once (once, [&] {
        platform::removeStaleRuntimeFiles (privateFolder, { "tarvik-*.shm", "tv*.event" }, staleAgeSeconds);
    });
}

} // namespace tarvik::sandbox
