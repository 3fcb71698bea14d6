// The integer conversion against a slow reference written straight from its
// rules: optional leading blanks; then a signed decimal within 32 bits, or a
// prefix "$", "x", "X", "0x", "0X" and hexadecimal digits within 32 bits taken
// as signed; nothing after the digits. StrToInt raises exactly when
// TryStrToInt gives nothing, with the text in its message.

#include "FuzzSupport.h"

#include "platform/Error.h"
#include "platform/IntConv.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<unsigned> DigitValue(char c, unsigned base)
{
    unsigned v = 99;
    if (c >= '0' && c <= '9')
        v = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z')
        v = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z')
        v = static_cast<unsigned>(c - 'A' + 10);
    if (v >= base)
        return std::nullopt;
    return v;
}

// The digits as a number without leading zeros, compared by length and then
// text against the limit, so no arithmetic can overflow on the way.
std::optional<std::string> Significant(std::string_view digits, unsigned base)
{
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (!DigitValue(c, base))
            return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return std::string(digits);
}

bool NotAbove(const std::string& digits, std::string_view limit)
{
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::int64_t ValueOf(const std::string& digits, unsigned base)
{
    std::int64_t v = 0;
    for (char c : digits)
        v = v * base + *DigitValue(c, base);
    return v;
}

std::optional<std::int32_t> Reference(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view rest = text.substr(i);
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (rest.starts_with(prefix)) {
            const auto digits = Significant(rest.substr(prefix.size()), 16);
            if (!digits || !NotAbove(Upper(*digits), "FFFFFFFF"))
                return std::nullopt;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(ValueOf(*digits, 16)));
        }
    }
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const auto digits = Significant(rest, 10);
    if (!digits || !NotAbove(*digits, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    const std::int64_t v = ValueOf(*digits, 10);
    return static_cast<std::int32_t>(negative ? -v : v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> got = bitloom::TryStrToInt(text);
    FUZZ_CHECK(got == Reference(text));
    try {
        const std::int32_t value = bitloom::StrToInt(text);
        FUZZ_CHECK(got && *got == value);
    } catch (const bitloom::Error& e) {
        FUZZ_CHECK(!got);
        // Compared as the C string the error box shows.
        const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
        FUZZ_CHECK(std::string_view(e.what()) == std::string_view(expected.c_str()));
    }
    // Every value is written back into a text the conversion reads again.
    if (got) {
        FUZZ_CHECK(bitloom::TryStrToInt(std::to_string(*got)) == got);
    }
    return 0;
}
