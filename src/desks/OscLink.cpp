#include "desks/OscLink.h"

namespace tarvik::remote
{

OscLink::OscLink (const juce::String& ipToUse, int portToUse)
    : ip (ipToUse.trim()), port (portToUse)
{
    // Replies come back to this socket, so it must be bound before the
    // first write: an unbound JUCE datagram socket cannot read. JUCE makes
    // every datagram socket reusable, and Linux then hands out a free port
    // that another reusable socket already holds, whose traffic would mix
    // with ours: this one is made exclusive first.
    open = ip.isNotEmpty() && socket.setEnablePortReuse (false) && socket.bindToPort (0);
}

OscLink::~OscLink()
{
    socket.shutdown();
}

bool OscLink::send (const juce::String& address, const OscArg& value)
{
    if (! open)
        return false;
    OscMessage message;
    message.address = address;
    message.arguments.push_back (value);
    const auto packet = encodeOscPacket (message);
    return socket.write (ip, port, packet.getData(), (int) packet.getSize()) == (int) packet.getSize();
}

bool OscLink::isFromDesk (const juce::String& senderIp, int senderPort) const
{
    if (senderPort != port)
        return false;
    if (senderIp == ip)
        return true;
    // The same address may be written two ways ("127.0.0.1" and "127.000.000.001").
    const juce::IPAddress sender (senderIp), desk (ip);
    return ! sender.isNull() && sender == desk;
}

bool OscLink::query (const juce::String& address, OscMessage& reply, int timeoutMs)
{
    if (! open)
        return false;

    OscMessage request;
    request.address = address;
    const auto packet = encodeOscPacket (request);
    char buffer[maxReplyBytes];

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (socket.write (ip, port, packet.getData(), (int) packet.getSize()) < 0)
            return false;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
        for (auto now = juce::Time::getMillisecondCounter(); now < deadline; now = juce::Time::getMillisecondCounter())
        {
            const auto ready = socket.waitUntilReady (true, juce::jmax (1, (int) (deadline - now)));
            if (ready < 0)
                juce::Thread::sleep (1); // a socket error: do not spin until the deadline
            if (ready != 1)
                continue;

            juce::String senderIp;
            int senderPort = 0;
            const auto got = socket.read (buffer, (int) sizeof (buffer), false, senderIp, senderPort);
            if (got <= 0 || ! isFromDesk (senderIp, senderPort))
                continue;

            OscMessage message;
            if (decodeOscPacket (buffer, (size_t) got, message) && message.address == address)
            {
                reply = std::move (message);
                return true;
            }
        }
    }
    return false;
}

} // namespace tarvik::remote
