#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bitloom {

// A path from a name in the core's own text, UTF-8 on every system. A plain
// std::string would be read in the C library's code page on Windows; on
// other systems the bytes are taken as they are, so a name that is not UTF-8
// still reaches its file.
inline std::filesystem::path Utf8Path(std::string_view utf8)
{
    return {std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size())};
}

// A path's name in the core's own text: UTF-8 on Windows rather than the code
// page's approximation that string() gives; elsewhere the bytes as they are.
inline std::string Utf8Text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

} // namespace bitloom
