// libFuzzer entry for the phone remote's request reader and action parser:
// any bytes, in any split into reads, must give the same verdict, never read
// outside the buffer and never recurse without bound (built by
// `make fuzz-remote` with clang's sanitizers).
#include "remote/RemoteJson.h"
#include "remote/RemoteRequest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte chooses the size of the reads, the rest is the request.
    const auto chunk = (std::size_t) (data[0] % 17) + 1;
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    const auto length = size - 1;
    constexpr std::size_t cap = 4096;

    tarvik::RemoteRequestReader whole (cap), pieces (cap);
    whole.append (bytes, length);

    for (std::size_t offset = 0; offset < length; offset += chunk)
        if (pieces.append (bytes + offset, std::min (chunk, length - offset)) != tarvik::RemoteRequestReader::Status::needMore)
            break;

    const auto verdict = whole.finish();

    if (verdict != pieces.finish())
        __builtin_trap();

    if (verdict == tarvik::RemoteRequestReader::Status::complete)
    {
        const auto& request = whole.getRequest();

        if (request.body != pieces.getRequest().body || request.path != pieces.getRequest().path
            || request.headers != pieces.getRequest().headers || request.body.size() > cap)
            __builtin_trap();

        for (auto& header : request.headers)
            for (auto c : header.first)
                if (c >= 'A' && c <= 'Z')
                    __builtin_trap();

        (void) tarvik::parseActionBody (request.body);
    }

    // The action parser on the raw bytes too, whatever they are.
    (void) tarvik::parseActionBody (std::string (bytes, length));
    return 0;
}
