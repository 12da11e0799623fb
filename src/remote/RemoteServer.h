#pragma once

#include "remote/RemoteRequest.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik
{

/** The phone remote's HTTP/1.1 server: one request per connection, the page,
    "/api/ping", and "/api/state" and "/api/action" behind the "x-orvel-pin"
    header, with wrong PINs limited per client address and overall.

    Owned by the window's PhoneRemote for its whole life. start, stop and setPin are
    called on the message thread. This thread ("Orvel Rack remote") accepts
    connections and reads every request as it arrives, waiting on all open
    connections at once, so a client that sends slowly holds no thread; only a
    whole request (or one already found broken) goes to one of the 8 threads
    of the pool, which answers it. Every action runs on the message thread
    while its pool thread waits.

    At most 32 connections are held, being read or answered, and at most 4 per
    client address. A connection that has not sent its whole request within
    3000 ms of its accept, or whose peer stopped before it was whole, is
    closed unanswered. When all 32 places are held, a new connection takes
    the place of one still being read (see chooseWhoGivesWay): a phone that
    has given the right PIN before is never put out by one that has not, so
    a phone sending its head in a few pieces is answered beside any number
    of slow or reconnecting senders. */
class RemoteServer : private juce::Thread
{
public:
    /** What the server asks of the application. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The current state as JSON text. Called on a pool thread for every
            authorised state poll: must be cheap and thread-safe (a copy of text
            built elsewhere). */
        virtual juce::String getRemoteState() = 0;

        /** Runs one action (always a JSON object) and returns an object with at
            least "ok" (bool) and "message" (text). Called on the message thread.
            An action whose work goes on elsewhere answers at once and adds a
            LaterAnswer (withLaterAnswer): the phone gets that one's answer
            when it comes within the action's wait, else the first. */
        virtual juce::var handleRemoteAction (const juce::var& request) = 0;
    };

    /** The answer of an action that finishes off the message thread, given
        once from any thread; the pool thread that waits for it answers the
        phone with it. */
    class LaterAnswer final : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<LaterAnswer>;

        /** Only the first answer counts. Any thread. */
        void give (const juce::var& result);
        /** True, with the answer, once it was given; waits at most waitMs. */
        bool waitFor (int waitMs, juce::var& result);

    private:
        std::mutex lock;
        juce::var answer;
        bool given = false;
        juce::WaitableEvent ready { true };
    };

    /** The answer now with the one to wait for hung on it (as "later", which
        never reaches the phone). */
    static juce::var withLaterAnswer (const juce::var& now, LaterAnswer::Ptr later);
    /** Takes the later answer off a result; null when it has none. */
    static LaterAnswer::Ptr takeLaterAnswer (const juce::var& result);

    /** Wrong-PIN counting for one client address. */
    struct WrongPins
    {
        int count = 0;                 // wrong PINs in the current window
        juce::uint32 windowStartMs = 0;
        bool gaveRightPin = false;     // this address has shown the right PIN before
    };

    /** Where and how the server listens; the defaults are the product's. */
    struct Options
    {
        int firstPort = 8420;                  // 0 and 0: any free port the system picks
        int lastPort = 8429;
        juce::String listenAddress;            // empty: every local interface
        int maxConnectionsPerAddress = 4;      // of the 32 places, so no one client fills them
        std::function<juce::uint32()> clock;   // millisecond counter for PIN windows and polls
        /** The computer's IPv4 addresses, which getAddresses filters; empty:
            the system's list (juce::IPAddress::getAllAddresses). */
        std::function<juce::Array<juce::IPAddress>()> localAddresses;
    };

    static constexpr int poolThreads = 8;
    /** Connections held at once: being read, waiting for a pool thread or answered. */
    static constexpr int maxJobs = 32;
    static constexpr int readDeadlineMs = 3000;
    static constexpr int maxRequestBytes = 65536;
    static constexpr int readChunkBytes = 4096;
    /** New connections taken per wake of the accept thread, so that the
        requests of those already open are read between bursts. */
    static constexpr int acceptsPerWake = 8;
    static constexpr int actionWaitMs = 3000;
    static constexpr int wrongPinLimit = 5;
    static constexpr juce::uint32 wrongPinWindowMs = 60000;
    /** Wrong PINs from all addresses together within one window before
        addresses that never gave the right PIN are refused too. */
    static constexpr int globalWrongPinLimit = 20;
    static constexpr juce::uint32 connectedPhoneMs = 4000;
    /** How long a connection being read keeps its place against newcomers
        from addresses that never gave the right PIN: time for a phone's head
        to arrive in a few pieces. */
    static constexpr juce::uint32 headGraceMs = 200;

    explicit RemoteServer (Host& host);
    RemoteServer (Host& host, Options options);
    ~RemoteServer() override;

    /** Listens on the first free port of the range. Returns false (and stays
        stopped) when none could be listened on. */
    bool start();

    /** Stops listening and answering; no queued action runs afterwards. Safe
        when stopped; returns within a few hundred milliseconds. */
    void stop();

    bool isRunning() const noexcept   { return running.load(); }
    int getPort() const noexcept      { return port.load(); }

    /** The PIN (digits only; empty matches nothing). */
    juce::String getPin() const;

    /** Keeps only the digits 0 to 9 of the text and makes that the PIN. */
    void setPin (const juce::String& newPin);

    /** A new four-digit PIN, 1000 to 9999, from a secure random source. */
    static juce::String makeRandomPin();

    /** "http://" + address + ":" + port for every local IPv4 address except
        127.0.0.1 and 169.254.*, in the system's order. For display only. */
    juce::StringArray getAddresses() const;

    /** Client addresses whose last authorised state poll is under 4000 ms old. */
    int countConnectedPhones() const;

private:
    /** How long any wait lasts before a thread looks whether to stop. */
    static constexpr int sliceMs = 50;

    class ConnectionJob;
    struct Pending;
    struct Incoming;
    using IncomingList = std::vector<std::unique_ptr<Incoming>>;

    // The accept thread (RemoteServerAccept.cpp).
    void run() override;
    void acceptWaiting (IncomingList& incoming, char* buffer);
    void settle (IncomingList& incoming, std::size_t index);
    void closeUnanswered (Incoming& connection);
    /** The connection being read that gives its place to a newcomer, or -1
        when none does and the newcomer is closed. */
    static int chooseWhoGivesWay (const IncomingList& incoming, bool newcomerTrusted, juce::uint32 nowMs);
    /** True when the address has given the right PIN while the server lives. */
    bool hasGivenRightPin (const juce::String& clientAddress) const;

    /** Gives a connection whose request is decided (whole, or broken in a way
        that gets an answer) to the pool, which answers and closes it. */
    void answerOnPool (std::unique_ptr<juce::StreamingSocket> socket, const juce::String& clientAddress,
                       RemoteRequestReader reader);
    void handleConnection (juce::StreamingSocket& socket, const juce::String& clientAddress,
                           RemoteRequestReader& reader, int actionRun, juce::ThreadPoolJob& job);
    juce::String respond (const RemoteRequest& request, const juce::String& clientAddress,
                          int& status, juce::String& contentType, int actionRun, juce::ThreadPoolJob& job);
    bool checkPin (const RemoteRequest& request, const juce::String& clientAddress,
                   int& status, juce::String& body);
    juce::String handOffAction (const RemoteRequest& request, int& status, int actionRun, juce::ThreadPoolJob& job);
    static void answerOnMessageThread (Host* host, std::shared_ptr<std::atomic<bool>> alive,
                                       std::shared_ptr<std::atomic<int>> openRun, int actionRun,
                                       std::shared_ptr<Pending> pending, const juce::var& request);

    bool claimConnectionPlace (const juce::String& clientAddress);
    void releaseConnectionPlace (const juce::String& clientAddress);
    juce::uint32 now() const;

    Host& host;
    const Options options;
    std::unique_ptr<juce::StreamingSocket> listener;
    std::atomic<bool> running { false };
    std::atomic<int> port { 0 };
    /** True from construction until the destructor starts; every posted action holds a copy. */
    std::shared_ptr<std::atomic<bool>> alive;
    /** The number of the current run (from start to stop), 0 while stopped; a
        posted action runs only when it was posted in the run still open. */
    std::shared_ptr<std::atomic<int>> openRun;
    int runCounter = 0;

    juce::CriticalSection lock;   // guards pin, lastStatePoll, wrongPins, allWrongPins
    juce::String pin;
    std::map<juce::String, juce::uint32> lastStatePoll;
    std::map<juce::String, WrongPins> wrongPins;
    WrongPins allWrongPins;       // every address together

    juce::CriticalSection connectionLock;   // guards openConnections
    std::map<juce::String, int> openConnections;

    // Last, so it is destroyed first: its jobs use everything above.
    juce::ThreadPool pool { poolThreads };

    JUCE_DECLARE_NON_COPYABLE (RemoteServer)
};

} // namespace tarvik
