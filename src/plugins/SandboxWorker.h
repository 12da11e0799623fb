#pragma once

#include "platform/NamedEvent.h"
#include "platform/SharedMemoryFile.h"
#include "plugins/SandboxMessages.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tarvik::sandbox
{

class EditorWindow;

/** The child side of a sandboxed plug-in: lives in a process started with
    "tarvik-sandbox", serves its host's requests on the message thread, holds
    at most one plug-in and runs one audio thread ("Orvel Rack sandbox audio")
    on the shared block. Owned by the application object in child mode.
    Requests arrive on JUCE's connection thread and are posted to the
    message thread; the audio thread only try-locks the audio lock. A change
    of the plug-in's latency (from a control, a state or its editor) goes to
    the host unasked, as a "latency" message, from the message thread. A
    request that needs the plug-in while it hangs in its processing waits a
    bounded time and answers that it hangs ("hung"), so the child never
    stops answering. */
class SandboxWorker final : public juce::ChildProcessWorker,
                            private juce::Thread,
                            private juce::AudioProcessorListener
{
public:
    explicit SandboxWorker (std::function<void()> exitCallback);
    ~SandboxWorker() override;

    /** Answers one request with exactly one reply. Message thread. */
    void handleRequest (const juce::ValueTree& request);

    /** Copies the request's "id" into the reply and sends it; nothing is
        sent without a connection. */
    void sendReply (const juce::ValueTree& request, juce::ValueTree& reply);

private:
    void handleMessageFromCoordinator (const juce::MemoryBlock& message) override;
    void handleConnectionLost() override;
    void run() override;

    void handleLoad (const juce::ValueTree& request, juce::ValueTree& reply);
    void handleScan (const juce::ValueTree& request, juce::ValueTree& reply);
    void handleWithPlugin (const juce::ValueTree& request, juce::ValueTree& reply);
    bool connectAudio (const juce::ValueTree& request);
    void applyMainLayout (int wantedOutputs);
    void settleSidechain (bool& sideOn);
    void prepareLocked();
    void startAudioThread();
    void stopAudioThread();
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void reportLatencyIfChanged();
    bool deliverControlsOnAudioThread();

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<EditorWindow> editorWindow;
    std::unique_ptr<platform::NamedEvent> audioSignal;
    std::unique_ptr<platform::SharedMemoryFile> audioMapping;
    void* header = nullptr;
    juce::CriticalSection audioLock;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int side = 0;
    int reportedLatency = -1; // the latency the host last heard of (message thread)
    std::atomic<bool> controlsWanted { false }; // message thread asks the audio thread for a one-sample call
    std::atomic<bool> controlsDelivered { false };
    std::function<void()> onExit;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (SandboxWorker)
};

/** Makes the worker for a sandbox child's command line and joins the host.
    onHostGone runs on the message thread when the host goes away. Returns
    null for a command line without "tarvik-sandbox" or when no host could
    be joined; the child then quits. */
std::unique_ptr<SandboxWorker> startSandboxWorker (const juce::String& commandLine,
                                                   std::function<void()> onHostGone);

} // namespace tarvik::sandbox
