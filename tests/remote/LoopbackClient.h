#pragma once

#include <string>

namespace tarvik::test
{

/** A raw TCP client for the phone remote's tests: it connects from a chosen
    loopback address (127.0.0.2, 127.0.0.3, ... stand for different phones) to
    127.0.0.1 and sends exactly the bytes it is given. Loopback only. */
class LoopbackClient
{
public:
    LoopbackClient (int port, const std::string& fromAddress = "127.0.0.1");
    ~LoopbackClient();

    bool isConnected() const noexcept { return handle >= 0; }

    /** Sends all bytes; false when the server has closed the connection. */
    bool send (const std::string& bytes);

    /** Closes the sending side, so the server reads the end of the stream. */
    void finishSending();

    /** Everything the server sends until it closes the connection, or until
        timeoutMs pass (0: only what has already arrived). */
    std::string readUntilClosed (int timeoutMs = 10000);

    /** True when the server closes the connection within timeoutMs (0: has
        already closed it). */
    bool waitForClose (int timeoutMs);

private:
    int handle = -1;
    bool closed = false;
};

/** One request, one reply: sends the bytes (then closes the sending side when
    asked) and returns everything that came back, empty when nothing did. */
std::string exchangeOnce (int port, const std::string& request, const std::string& fromAddress = "127.0.0.1",
                      bool finishSending = false);

/** A GET of the path with an optional PIN header line. */
std::string getRequest (const std::string& path, const std::string& pinHeaderLine = {});

/** A POST of the body to the path with the PIN header. */
std::string postRequest (const std::string& path, const std::string& body, const std::string& pin);

/** The status line of a reply ("HTTP/1.1 200 OK"), empty when nothing came. */
std::string statusLine (const std::string& reply);

/** The body of a reply (after the blank line). */
std::string replyBody (const std::string& reply);

} // namespace tarvik::test
