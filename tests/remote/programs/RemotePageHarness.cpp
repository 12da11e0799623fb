// The phone remote's server for the browser tests of its page. Usage:
//   orvel_remote_page_harness <state file> <answers file>
// Runs the real RemoteServer on 127.0.0.1 (a port the system picks, PIN
// "1234") behind a recording relay on 127.0.0.1, whose port it prints as
// "port N". The browser talks to the relay only.
//
// - The state answered is the state file's text, read at each poll ("{}"
//   while it is missing).
// - An action is answered by the answers file (a JSON object from action
//   name to answer), read at each action; {"ok": true, "message": ""} for
//   names it lacks.
// - Every request the relay takes is printed as
//   "start <id> <open> <method> <path> <pin> <body>" and its end as
//   "end <id>", where open counts the requests open at once, this one
//   included, and pin is the PIN header ("-" when there was none). The end
//   is printed before the answer goes back, so a request the page makes on
//   an answer always starts after that answer's end in the record.
// - Standard input takes "delay <key> <ms>" (key: "state", "page" or an
//   action name; the relay holds those requests that long before passing
//   them on), "hold <key>" and "release <key>" (requests of a held key wait
//   at the relay until it is released, at most a minute), and
//   "pin <digits>"; each is answered "ok <line>" once it is in force. Its
//   end quits.
#include "remote/RemoteServer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace
{
std::mutex outputMutex;

void say (const std::string& line)
{
    const std::lock_guard<std::mutex> guard (outputMutex);
    std::cout << line << std::endl;
}

std::string oneLine (std::string text)
{
    for (auto& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';

    return text;
}

class FileHost : public tarvik::RemoteServer::Host
{
public:
    FileHost (juce::File stateFile, juce::File answersFile) : state (std::move (stateFile)), answers (std::move (answersFile)) {}

    juce::String getRemoteState() override
    {
        return state.existsAsFile() ? state.loadFileAsString() : juce::String ("{}");
    }

    juce::var handleRemoteAction (const juce::var& request) override
    {
        const auto table = juce::JSON::parse (answers.loadFileAsString());
        const auto name = request["action"].toString();

        if (table.hasProperty (name))
            return table[juce::Identifier (name)];

        auto* result = new juce::DynamicObject();
        result->setProperty ("ok", true);
        result->setProperty ("message", "");
        return juce::var (result);
    }

private:
    juce::File state, answers;
};

/** Passes each request to the server unchanged and its answer back, one
    thread per connection, noting when each is open. */
class Relay
{
public:
    explicit Relay (int serverPortToUse) : serverPort (serverPortToUse) {}

    ~Relay()
    {
        {
            const std::lock_guard<std::mutex> guard (delayMutex);
            stopping = true;
        }

        released.notify_all();
        listener.close();

        if (acceptThread.joinable())
            acceptThread.join();

        // Connection threads are detached and end by themselves; wait for them.
        while (connections.load() > 0)
            juce::Thread::sleep (10);
    }

    bool start()
    {
        if (! listener.createListener (0, "127.0.0.1"))
            return false;

        acceptThread = std::thread ([this] { acceptLoop(); });
        return true;
    }

    int getPort() const { return listener.getBoundPort(); }

    void setDelay (const std::string& key, int ms)
    {
        const std::lock_guard<std::mutex> guard (delayMutex);
        delays[key] = ms;
    }

    void setHeld (const std::string& key, bool held)
    {
        {
            const std::lock_guard<std::mutex> guard (delayMutex);

            if (held)
                heldKeys.insert (key);
            else
                heldKeys.erase (key);
        }

        released.notify_all();
    }

private:
    void acceptLoop()
    {
        while (! stopping)
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                continue;

            ++connections;
            std::thread ([this, socket = std::move (client)]() mutable {
                handle (*socket);
                socket.reset();
                --connections;
            }).detach();
        }
    }

    int delayFor (const std::string& key)
    {
        const std::lock_guard<std::mutex> guard (delayMutex);
        const auto found = delays.find (key);
        return found == delays.end() ? 0 : found->second;
    }

    void waitWhileHeld (const std::string& key)
    {
        std::unique_lock<std::mutex> lock (delayMutex);
        released.wait_for (lock, std::chrono::minutes (1), [&] { return heldKeys.count (key) == 0 || stopping.load(); });
    }

    void handle (juce::StreamingSocket& client)
    {
        tarvik::RemoteRequestReader reader;
        char buffer[4096];
        std::string bytes;
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;

        while (reader.getStatus() == tarvik::RemoteRequestReader::Status::needMore
               && juce::Time::getMillisecondCounter() < deadline)
        {
            if (client.waitUntilReady (true, 100) <= 0)
                continue;

            const auto got = client.read (buffer, (int) sizeof (buffer), false);

            if (got <= 0)
                break;

            bytes.append (buffer, (std::size_t) got);
            reader.append (buffer, (std::size_t) got);
        }

        if (reader.getStatus() != tarvik::RemoteRequestReader::Status::complete)
            return;

        const auto& request = reader.getRequest();
        const auto id = ++lastId;
        const auto open = ++openRequests;
        const auto pin = request.headers.find ("x-orvel-pin");
        const auto pinText = pin == request.headers.end() || pin->second.empty() ? std::string ("-") : oneLine (pin->second);
        say ("start " + std::to_string (id) + " " + std::to_string (open) + " " + request.method + " " + request.path
             + " " + pinText + " " + oneLine (request.body));

        std::string key = request.path == "/api/state" ? "state" : request.path == "/api/action" ? "" : "page";

        if (key.empty())
            key = juce::JSON::parse (juce::String::fromUTF8 (request.body.data(), (int) request.body.size()))["action"]
                      .toString()
                      .toStdString();

        if (const auto ms = delayFor (key); ms > 0)
            juce::Thread::sleep (ms);

        waitWhileHeld (key);

        juce::StreamingSocket server;
        std::string answer;

        if (server.connect ("127.0.0.1", serverPort, 2000) && server.write (bytes.data(), (int) bytes.size()) == (int) bytes.size())
        {
            while (server.waitUntilReady (true, 5000) > 0)
            {
                const auto got = server.read (buffer, (int) sizeof (buffer), false);

                if (got <= 0)
                    break;

                answer.append (buffer, (std::size_t) got);
            }
        }

        --openRequests;
        say ("end " + std::to_string (id));

        if (! answer.empty())
            client.write (answer.data(), (int) answer.size());
    }

    const int serverPort;
    juce::StreamingSocket listener;
    std::thread acceptThread;
    std::atomic<bool> stopping { false };
    std::atomic<int> connections { 0 }, openRequests { 0 }, lastId { 0 };
    std::mutex delayMutex;
    std::map<std::string, int> delays;
    std::set<std::string> heldKeys;
    std::condition_variable released;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: orvel_remote_page_harness <state file> <answers file>" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    FileHost host { juce::File { juce::String (argv[1]) }, juce::File { juce::String (argv[2]) } };

    tarvik::RemoteServer::Options options;
    options.firstPort = 0;
    options.lastPort = 0;
    options.listenAddress = "127.0.0.1";
    tarvik::RemoteServer server (host, options);
    server.setPin ("1234");

    if (! server.start())
    {
        std::cerr << "the server could not listen on 127.0.0.1" << std::endl;
        return 1;
    }

    Relay relay (server.getPort());

    if (! relay.start())
    {
        std::cerr << "the relay could not listen on 127.0.0.1" << std::endl;
        return 1;
    }

    say ("port " + std::to_string (relay.getPort()));

    std::thread input ([&server, &relay] {
        std::string line;

        while (std::getline (std::cin, line))
        {
            const auto words = juce::StringArray::fromTokens (juce::String (line), " ", "");

            if (words.size() == 3 && words[0] == "delay")
                relay.setDelay (words[1].toStdString(), words[2].getIntValue());
            else if (words.size() == 2 && (words[0] == "hold" || words[0] == "release"))
                relay.setHeld (words[1].toStdString(), words[0] == "hold");
            else if (words.size() == 2 && words[0] == "pin")
            {
                // The server's PIN is set on the message thread: the line is
                // answered once it is.
                juce::MessageManager::callAsync ([&server, pin = words[1], line] {
                    server.setPin (pin);
                    say ("ok " + oneLine (line));
                });
                continue;
            }

            say ("ok " + oneLine (line));
        }

        juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    input.join();
    server.stop();
    return 0;
}
