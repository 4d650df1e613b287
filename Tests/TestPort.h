// A fixed test port moved into this build folder's band.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace ZorvTest
{
/// The fixed port Base moved by ZORV_TEST_PORT_OFFSET (set by ctest for each build folder), so
/// two checkouts testing at once never share a port and none lands in the kernel's ephemeral
/// range. A shift that would leave the usable ports keeps Base.
inline int32_t TestPort(int32_t Base)
{
    const char* Offset = std::getenv("ZORV_TEST_PORT_OFFSET");
    const long Port = long(Base) + (Offset ? std::strtol(Offset, nullptr, 10) : 0L);
    return int32_t(Port >= 1024 && Port <= 65535 ? Port : Base);
}
} // namespace ZorvTest
