#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace orvel::le
{

/** Little-endian reads and writes of the WAV layer's fixed fields. */

inline void put16 (std::uint8_t* p, std::uint16_t v) { p[0] = (std::uint8_t) v; p[1] = (std::uint8_t) (v >> 8); }

inline void put32 (std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (std::uint8_t) (v >> (8 * i));
}

inline void put64 (std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = (std::uint8_t) (v >> (8 * i));
}

inline std::uint16_t get16 (const std::uint8_t* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }

inline std::uint32_t get32 (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

inline std::uint64_t get64 (const std::uint8_t* p) { return (std::uint64_t) get32 (p) | ((std::uint64_t) get32 (p + 4) << 32); }

inline void append (std::vector<std::uint8_t>& out, const char* fourCC) { out.insert (out.end(), fourCC, fourCC + 4); }

inline void append16 (std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back ((std::uint8_t) v);
    out.push_back ((std::uint8_t) (v >> 8));
}

inline void append32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}

inline void append64 (std::vector<std::uint8_t>& out, std::uint64_t v)
{
    append32 (out, (std::uint32_t) v);
    append32 (out, (std::uint32_t) (v >> 32));
}

inline bool isId (const std::uint8_t* p, const char* fourCC) { return std::memcmp (p, fourCC, 4) == 0; }

} // namespace orvel::le
