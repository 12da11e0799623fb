#pragma once

#include "plugins/SandboxMessages.h"
#include "plugins/SandboxProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarvik::sandbox
{

/** Scans plug-in files in a sandbox child, so that a file that crashes or
    stalls the scan costs only the child: the known-plug-in list then records
    the file as failed, and the next file gets a new child. One child serves
    the files of a scan while it keeps running.
    Owned by the engine's known-plug-in list (setCustomScanner). JUCE calls
    it from the scanning thread, one file at a time. */
class SandboxScanner final : public juce::KnownPluginList::CustomScanner
{
public:
    /** timeoutMs is how long one file may take (60000 ms unless a test
        shortens it). */
    explicit SandboxScanner (int timeoutMs = scanTimeoutMs);
    ~SandboxScanner() override;

    /** Asks the child for the plug-in types in the file and adds the readable
        descriptions. False when the child crashed or stalled on the file, or
        when no child could be started (never scanned in this process, where
        a crash would take the host down): then onSandboxUnavailable hears
        why, on the scanning thread, for the first such file of a scan. */
    bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    /** Ends the child (on the sandbox closer's thread); the next scan tells
        of an unavailable sandbox again. Any thread. */
    void scanFinished() override;

    /** Tells the user (or a test) that a file was not scanned because the
        sandbox could not be started. Set before a scan starts. */
    std::function<void (const juce::String& message)> onSandboxUnavailable;

    /** The process id of the child serving the scan now, 0 when none. */
    int getChildProcessId() const noexcept { return child != nullptr ? child->getProcessId() : 0; }

private:
    const int timeoutMs;
    std::unique_ptr<SandboxProcess> child;
    bool toldUnavailable = false; // this scan already told why; scanning thread

    JUCE_DECLARE_NON_COPYABLE (SandboxScanner)
};

} // namespace tarvik::sandbox
