#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tarvik::test
{

LoopbackClient::LoopbackClient (int port, const std::string& fromAddress)
{
    handle = ::socket (AF_INET, SOCK_STREAM, 0);

    if (handle < 0)
        return;

    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton (AF_INET, fromAddress.c_str(), &local.sin_addr);

    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons ((uint16_t) port);
    ::inet_pton (AF_INET, "127.0.0.1", &server.sin_addr);

    if (::bind (handle, (sockaddr*) &local, sizeof (local)) != 0
         || ::connect (handle, (sockaddr*) &server, sizeof (server)) != 0)
    {
        ::close (handle);
        handle = -1;
    }
}

LoopbackClient::~LoopbackClient()
{
    if (handle >= 0)
        ::close (handle);
}

bool LoopbackClient::send (const std::string& bytes)
{
    std::size_t done = 0;

    while (handle >= 0 && done < bytes.size())
    {
        const auto sent = ::send (handle, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);

        if (sent < 0 && errno == EINTR)
            continue;

        if (sent <= 0)
            return false;

        done += (std::size_t) sent;
    }

    return handle >= 0;
}

void LoopbackClient::finishSending()
{
    if (handle >= 0)
        ::shutdown (handle, SHUT_WR);
}

std::string LoopbackClient::readUntilClosed (int timeoutMs)
{
    std::string result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (handle >= 0 && ! closed)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (left < 0)
            break;

        // With no time left this still looks once at what is there.
        pollfd pfd { handle, POLLIN, 0 };

        if (::poll (&pfd, 1, (int) left) <= 0)
        {
            if (left == 0)
                break;

            continue;
        }

        char buffer[8192];
        const auto got = ::recv (handle, buffer, sizeof (buffer), 0);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
        {
            closed = true;
            break;
        }

        result.append (buffer, (std::size_t) got);
    }

    return result;
}

bool LoopbackClient::waitForClose (int timeoutMs)
{
    readUntilClosed (timeoutMs);
    return closed;
}

std::string exchangeOnce (int port, const std::string& request, const std::string& fromAddress, bool finish)
{
    LoopbackClient client (port, fromAddress);

    if (! client.isConnected())
        return {};

    client.send (request);

    if (finish)
        client.finishSending();

    return client.readUntilClosed();
}

std::string getRequest (const std::string& path, const std::string& pinHeaderLine)
{
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";

    if (! pinHeaderLine.empty())
        request += pinHeaderLine + "\r\n";

    return request + "\r\n";
}

std::string postRequest (const std::string& path, const std::string& body, const std::string& pin)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nx-orvel-pin: " + pin
         + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (body.size())
         + "\r\n\r\n" + body;
}

std::string statusLine (const std::string& reply)
{
    const auto end = reply.find ("\r\n");
    return end == std::string::npos ? std::string() : reply.substr (0, end);
}

std::string replyBody (const std::string& reply)
{
    const auto end = reply.find ("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr (end + 4);
}

} // namespace tarvik::test
