#pragma once

#include "telemetry/UsageUpload.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace orvel::telemetry
{

/** Uploads what the usage session and the crash reporter left in the support
    folder: at most one batch a day, only with consent (or for crash records
    the user approved one by one), never while the show is live, on its own
    low-priority thread "Orvel Audio usage sharing" so the network never
    blocks the UI.

    One per process (getInstance), owned by itself; the application sets the
    product and the hold check, starts the timer at start-up and calls stop()
    at shutdown. The timer and holdCheck run on the message thread; run()
    does all network and file work on the sender's thread. */
class Sender : public juce::Timer,
               public juce::Thread
{
public:
    Sender();
    ~Sender() override;

    static Sender& getInstance();

    /** The product whose files are sent ("orvel-rack"); empty = do nothing.
        Message thread, while the thread is not running. */
    void setProduct (const juce::String& productId);

    /** True means the show is live and nothing may be uploaded now. */
    void setHoldCheck (std::function<bool()> check);

    /** Stops the timer and the thread: a running upload is cancelled, and the
        thread is waited for at most 6000 ms. Returns true when the thread
        ended by itself (it is never left running). Message thread. */
    bool stop();

    /** The hourly check: starts one upload when one is due and allowed, or
        looks again in ten minutes while the show is live. Message thread. */
    void timerCallback() override;

    /** One upload for the product, then the thread ends. */
    void run() override;

    /** The status of the last upload (-1 when nothing was sent). */
    int getLastStatus() const noexcept { return lastStatus.load(); }

    static constexpr int firstCheckMs = 120000;
    static constexpr int regularCheckMs = 3600000;
    static constexpr int holdRecheckMs = 600000;
    static constexpr int stopWaitMs = 6000;

private:
    juce::String product;
    std::function<bool()> holdCheck;
    std::unique_ptr<UploadCanceller> canceller;
    std::atomic<int> lastStatus { -1 };

    JUCE_DECLARE_NON_COPYABLE (Sender)
};

} // namespace orvel::telemetry
