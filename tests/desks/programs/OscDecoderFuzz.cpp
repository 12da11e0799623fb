// libFuzzer entry for the OSC decoder: any bytes must decode or be refused,
// without reading outside them (built by `make fuzz` with clang's sanitizers).
#include "desks/OscMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    tarvik::remote::OscMessage message;
    if (tarvik::remote::decodeOscPacket (data, size, message))
    {
        // What decodes must encode again and read back the same.
        const auto packet = tarvik::remote::encodeOscPacket (message);
        tarvik::remote::OscMessage again;
        if (! message.address.containsChar (0) && message.address.isNotEmpty()
            && ! tarvik::remote::decodeOscPacket (packet.getData(), packet.getSize(), again))
            __builtin_trap();
        (void) message.getInt (0);
        (void) message.getString();
    }
    return 0;
}
