// The address dialog's hexadecimal entry and the address format. The entry is
// checked against a reference from its rules (hexadecimal digits of either
// case, nothing else; an empty text is 0; digits past the eighth from the
// right add nothing); the format against what the address label's readers
// rely on: it reads back through both the entry and the integer conversion.

#include "FuzzSupport.h"

#include "platform/AddressFormat.h"
#include "platform/IntConv.h"
#include "viewer/HexToDec.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string Reference(std::string_view text)
{
    std::uint32_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return "error";
        // Shifting the value left drops the digits past the eighth from the right.
        const char digit[2] = {c, 0};
        value = (value << 4) | static_cast<std::uint32_t>(std::strtoul(digit, nullptr, 16));
    }
    return std::to_string(static_cast<std::int32_t>(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(bitloom::HexToDecText(text) == Reference(text));

    if (size >= 4) {
        std::uint32_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        const auto value = static_cast<std::int32_t>(raw);
        const std::string shown = bitloom::FormatAddress(value);
        FUZZ_CHECK(shown.size() >= 6 && shown.size() <= 8);
        for (char c : shown)
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        FUZZ_CHECK(value >= 0 || shown.size() == 8);
        FUZZ_CHECK(bitloom::HexToDecText(shown) == std::to_string(value));
        FUZZ_CHECK(bitloom::TryStrToInt("0x" + shown) == value);
        FUZZ_CHECK(bitloom::TryStrToInt("$" + shown) == value);
    }
    return 0;
}
