/*
 * Reads the Windows default browser command from the default value of the http open-command key
 * and returns it as UTF-8. A key that cannot be opened gives nothing; an absent or non-string
 * value gives an empty command.
 */
#include "platform/DefaultBrowser.h"

#include <windows.h>

#include <vector>

namespace bitloom {

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures the UTF-8 length; the second fills a string of exactly that
    // size.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

std::optional<std::string> DefaultBrowserCommand()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // The key's default value; an absent or unreadable one counts as empty.
    std::wstring value;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
        // One extra zeroed wchar_t keeps the buffer terminated even when the stored string lacks
        // its terminator.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) ==
            ERROR_SUCCESS)
            value.assign(buffer.data()); // stops at the terminator, stored or not
    }
    RegCloseKey(key);
    return Utf8(value);
}

} // namespace bitloom
