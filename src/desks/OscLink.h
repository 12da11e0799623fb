#pragma once

#include "desks/OscMessage.h"

namespace tarvik::remote
{

/** The connection to one desk for one operation (a read, a set-up, a switch):
    a datagram socket bound to a free local port that sends to the desk and
    reads its replies. Owned by the code running that operation and used on
    one thread only (the desk panel's "Desk remote" worker, or the message
    thread for a quick desk switch); every call blocks that thread. Never
    copied.

    A reply counts only when it comes from the desk's own address and port, so
    another device on the network cannot feed the program a false desk state. */
class OscLink
{
public:
    /** Stores the ip trimmed of white space and the port, and binds the
        socket; isOpen() tells whether both worked. */
    OscLink (const juce::String& ip, int port);
    ~OscLink();

    bool isOpen() const noexcept { return open; }
    const juce::String& getIp() const noexcept { return ip; }
    int getPort() const noexcept { return port; }

    /** Sends the address with one value; false when the link is not open or
        the datagram was not written whole. Never retries. */
    bool send (const juce::String& address, const OscArg& value);

    /** Asks the address (no arguments) and waits up to timeoutMs for the
        desk's reply with the same address, up to two tries; false when the
        link is not open, a write failed or both tries ran out. */
    bool query (const juce::String& address, OscMessage& reply, int timeoutMs);

    /** The most bytes a reply may have; longer datagrams are cut and dropped. */
    static constexpr int maxReplyBytes = 2048;

private:
    bool isFromDesk (const juce::String& senderIp, int senderPort) const;

    juce::String ip;
    int port = 0;
    juce::DatagramSocket socket { false };
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (OscLink)
};

} // namespace tarvik::remote
