/*
 * Renders addresses and file offsets as zero-padded upper-case hexadecimal through snprintf; a
 * negative address goes through uint32_t and prints eight digits.
 */
#include "platform/AddressFormat.h"

#include <cstdio>

namespace bitloom {

std::string FormatAddress(std::int32_t value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buf;
}

std::string FormatFileOffset(std::int64_t offset)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%06llX", static_cast<unsigned long long>(offset));
    return buf;
}

} // namespace bitloom
