// The parts of the folder listing that are the same on every system.

#include "platform/FolderListing.h"

#include "platform/Cp1251.h"

namespace bitloom {

namespace {

// Whether bytes are well-formed UTF-8: no stray continuation byte, no overlong
// form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1Fu, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0Fu, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

std::string DisplayName(std::string_view name)
{
    return IsUtf8(name) ? std::string(name) : Cp1251ToUtf8(name);
}

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder)
{
    return FolderReader(folder).List();
}

} // namespace bitloom
