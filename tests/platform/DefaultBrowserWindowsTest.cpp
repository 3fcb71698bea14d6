// The browser's command line from the registry, read from a private copy of
// the classes root so that the user's own registration is never touched.

#include "platform/DefaultBrowser.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// While it lives, this process's classes root is an empty key of its own.
class PrivateClassesRoot final {
public:
    PrivateClassesRoot()
    {
        name_ = L"Software\\Bitloom-test-" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_, nullptr);
        overridden_ = root_ != nullptr && RegOverridePredefKey(HKEY_CLASSES_ROOT, root_) == ERROR_SUCCESS;
    }
    ~PrivateClassesRoot()
    {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (root_ != nullptr)
            RegCloseKey(root_);
        RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    }
    PrivateClassesRoot(const PrivateClassesRoot&) = delete;
    PrivateClassesRoot& operator=(const PrivateClassesRoot&) = delete;

    bool Overridden() const { return overridden_; }

    // Makes the command key; with a default value of that type and text when given.
    void Register(const wchar_t* text, DWORD type = REG_SZ) const
    {
        HKEY key = nullptr;
        RegCreateKeyExW(root_, L"http\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (text != nullptr)
            RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

private:
    std::wstring name_;
    HKEY root_ = nullptr;
    bool overridden_ = false;
};

} // namespace

TEST(DefaultBrowserCommand, ReadsTheDefaultValueOfTheHttpOpenCommand)
{
    const PrivateClassesRoot classes;
    if (!classes.Overridden())
        GTEST_SKIP() << "the classes root cannot be replaced here";
    EXPECT_EQ(bitloom::DefaultBrowserCommand(), std::nullopt) << "no browser registered";
    classes.Register(nullptr);
    EXPECT_EQ(bitloom::DefaultBrowserCommand(), "") << "a key without a command";
    classes.Register(L"\"C:\\Program Files\\Обозреватель\\web.exe\" -url \"%1\"");
    EXPECT_EQ(bitloom::DefaultBrowserCommand(), "\"C:\\Program Files\\Обозреватель\\web.exe\" -url \"%1\"");
    classes.Register(L"%ProgramFiles%\\web.exe", REG_EXPAND_SZ);
    EXPECT_EQ(bitloom::DefaultBrowserCommand(), "%ProgramFiles%\\web.exe") << "read as written";
    classes.Register(L"42", REG_BINARY);
    EXPECT_EQ(bitloom::DefaultBrowserCommand(), "") << "a value that is no text";
}
