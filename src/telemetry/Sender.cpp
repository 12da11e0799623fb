#include "telemetry/Sender.h"

#include "telemetry/CrashReporter.h"

namespace orvel::telemetry
{

Sender::Sender()
    : juce::Thread ("Orvel Audio usage sharing")
{
}

Sender::~Sender()
{
    stop();
}

Sender& Sender::getInstance()
{
    static Sender sender;
    return sender;
}

void Sender::setProduct (const juce::String& productId)
{
    product = productId;
}

void Sender::setHoldCheck (std::function<bool()> check)
{
    holdCheck = std::move (check);
}

bool Sender::stop()
{
    stopTimer();

    if (! isThreadRunning())
        return true;

    signalThreadShouldExit();

    if (canceller != nullptr)
        canceller->cancel();

    // The request is bounded (5 s to connect, 5 s without progress) and
    // cancelled above, so the thread ends well before the last resort of
    // stopThread, which would kill it.
    return stopThread (stopWaitMs);
}

void Sender::timerCallback()
{
    startTimer (regularCheckMs);

    if (product.isEmpty() || isThreadRunning())
        return;

    const auto consent = refreshConsentFlags();
    const bool haveApproved = ! listApprovedCrashReports (product).isEmpty();

    if (! ((consent.asked && (consent.usage || consent.crash)) || haveApproved) || ! isUploadDue (product))
        return;

    if (holdCheck && holdCheck())
    {
        startTimer (holdRecheckMs);
        return;
    }

    // A fresh canceller per upload; the thread is not running, so nobody
    // else holds the old one.
    canceller = std::make_unique<UploadCanceller>();
    startThread (juce::Thread::Priority::low);
}

void Sender::run()
{
    lastStatus.store (sendPendingReports (product, canceller.get()));
}

} // namespace orvel::telemetry
