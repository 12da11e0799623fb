#include "remote/RemotePin.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace tarvik
{
namespace
{
    bool fillFromKernel (void* buffer, std::size_t size)
    {
        auto* out = static_cast<char*> (buffer);
        std::size_t done = 0;

        while (done < size)
        {
            const auto got = getrandom (out + done, size - done, 0);

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                break;
            }

            done += (std::size_t) got;
        }

        if (done == size)
            return true;

        // Kernels without getrandom still have the device.
        std::ifstream device ("/dev/urandom", std::ios::binary);
        return device.read (out, (std::streamsize) size) && device.gcount() == (std::streamsize) size;
    }

    std::uint32_t secureRandomBelow (std::uint32_t bound)
    {
        // Rejection keeps every value equally likely (no modulo bias).
        const auto limit = UINT32_MAX - (UINT32_MAX % bound);

        for (;;)
        {
            std::uint32_t value = 0;

            if (! fillFromKernel (&value, sizeof (value)))
            {
                // No secure source at all: fall back to the framework's generator
                // seeded from the system rather than handing out a fixed PIN.
                juce::Random random;
                random.setSeedRandomly();
                return (std::uint32_t) random.nextInt ((int) bound);
            }

            if (value < limit)
                return value % bound;
        }
    }
} // namespace

juce::String RemotePin::makeRandom()
{
    return juce::String ((int) secureRandomBelow (9000) + 1000);
}

bool RemotePin::matches (const std::string& given, const juce::String& pin)
{
    const auto* expected = pin.toRawUTF8();
    const auto expectedLength = std::strlen (expected);

    if (expectedLength == 0)
        return false;

    unsigned int difference = given.size() == expectedLength ? 0u : 1u;

    for (std::size_t i = 0; i < expectedLength; ++i)
    {
        const auto a = i < given.size() ? (unsigned char) given[i] : 0u;
        difference |= a ^ (unsigned char) expected[i];
    }

    return difference == 0;
}

} // namespace tarvik
