// A stand-in sandbox child for the protocol tests and the round-trip
// benchmark. It joins its host like the real child, then answers by request
// type, on the connection thread:
//   "echo"     ok with the request's "value"
//   "wrongId"  a reply with a wrong id, then 50 ms later the right one ("value" "right")
//   "late"     waits "value" ms, then replies ok with "value"
//   "die"      ends the process at once, without a reply
//   "bare"     a reply with only "id"
//   "stubborn" from now on ignores the host going away (it must be killed)
//   "audio"    opens "shm" and "signal" and serves audio chunks: "value" 0
//              only answers, 1 also halves every sample of the chunk
// With ORVEL_TEST_WORKER_START=neverJoin in its environment it never joins
// its host and ends after a while.
#include "platform/NamedEvent.h"
#include "platform/PrivateRuntimeFolder.h"
#include "platform/SharedMemoryFile.h"
#include "plugins/SandboxAudioBlock.h"
#include "plugins/SandboxHostJoin.h"
#include "plugins/SandboxMessages.h"

#include <juce_events/juce_events.h>

#include <thread>
#include <unistd.h>

namespace
{
using namespace tarvik;

class AudioServer final : public juce::Thread
{
public:
    AudioServer (std::unique_ptr<platform::SharedMemoryFile> b, std::unique_ptr<platform::NamedEvent> e, bool halve)
        : juce::Thread ("test worker audio"), block (std::move (b)), event (std::move (e)), halveSamples (halve)
    {
        startThread();
    }

    ~AudioServer() override
    {
        signalThreadShouldExit();
        event->signal();
        stopThread (1000);
    }

private:
    void run() override
    {
        auto* header = sandbox::audioHeaderOf (block->getData());
        std::uint32_t last = 0;

        while (! threadShouldExit())
        {
            event->wait (100);

            if (header->stop.load() != 0)
                return;

            const auto sequence = header->requestSequence.load (std::memory_order_acquire);

            if (sequence == last)
                continue;

            if (halveSamples)
            {
                const auto channels = juce::jlimit (0, sandbox::maxChunkChannels, header->channelCount.load());
                const auto samples = juce::jlimit (0, sandbox::maxChunkSamples, header->sampleCount.load());

                for (int c = 0; c < channels; ++c)
                    juce::FloatVectorOperations::multiply (sandbox::audioChannelOf (block->getData(), c), 0.5f, samples);
            }

            header->doneSequence.store (sequence, std::memory_order_release);
            last = sequence;
        }
    }

    std::unique_ptr<platform::SharedMemoryFile> block;
    std::unique_ptr<platform::NamedEvent> event;
    const bool halveSamples;
};

class TestWorker final : public juce::ChildProcessWorker
{
public:
    ~TestWorker() override { audio.reset(); }

    void handleMessageFromCoordinator (const juce::MemoryBlock& message) override
    {
        const auto request = sandbox::readMessage (message);
        auto reply = sandbox::makeReply (request);
        const auto type = request.getType().toString();

        if (type == "die")
            ::_exit (3);

        if (type == "bare")
            return send (reply);

        if (type == "stubborn")
            stubborn = true;

        if (type == "wrongId")
        {
            auto wrong = reply.createCopy();
            wrong.setProperty (sandbox::ids::id, (int) request[sandbox::ids::id] + 1000, nullptr);
            wrong.setProperty (sandbox::ids::value, "wrong", nullptr);
            wrong.setProperty (sandbox::ids::ok, true, nullptr);
            send (wrong);
            juce::Thread::sleep (50);
            reply.setProperty (sandbox::ids::value, "right", nullptr);
        }
        else
        {
            reply.setProperty (sandbox::ids::value, request[sandbox::ids::value], nullptr);
        }

        if (type == "late")
            juce::Thread::sleep ((int) request[sandbox::ids::value]);

        if (type == "audio" && ! openAudio (request, reply))
            return send (reply);

        reply.setProperty (sandbox::ids::ok, true, nullptr);
        send (reply);
    }

    void handleConnectionLost() override
    {
        if (! stubborn)
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    }

private:
    bool openAudio (const juce::ValueTree& request, juce::ValueTree& reply)
    {
        juce::String error;
        const auto folder = platform::privateRuntimeFolder (error);
        auto block = platform::SharedMemoryFile::open (juce::File (request[sandbox::ids::shm].toString()),
                                                       sandbox::audioBlockBytes, error);
        auto event = platform::NamedEvent::open (folder, request[sandbox::ids::signal].toString(), error);

        if (block == nullptr || event == nullptr)
        {
            reply.setProperty (sandbox::ids::error, error, nullptr);
            return false;
        }

        audio = std::make_unique<AudioServer> (std::move (block), std::move (event), (int) request[sandbox::ids::value] == 1);
        return true;
    }

    void send (const juce::ValueTree& reply) { sendMessageToCoordinator (sandbox::writeMessage (reply)); }

    std::atomic<bool> stubborn { false };
    std::unique_ptr<AudioServer> audio;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments (argv + 1, argc - 1);
    TestWorker worker;

    // A child that never joins: its host must not take it as started.
    if (juce::SystemStats::getEnvironmentVariable ("ORVEL_TEST_WORKER_START", {}) == "neverJoin")
    {
        juce::Thread::sleep (2 * tarvik::sandbox::hostJoinTimeoutMs);
        return 2;
    }

    if (! tarvik::sandbox::joinSandboxHost (worker, arguments.joinIntoString (" ")))
        return 2;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
