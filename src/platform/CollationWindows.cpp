// Collation on Windows: the system's own word sort for the user's locale,
// which is what the catalogue's order was made with.

#include "platform/Collation.h"

#include <windows.h>

namespace bitloom {

namespace {

// "ru_RU" and "ru-RU" name one locale; Windows writes the second. A name the
// system does not know gives the invariant locale, as the empty name does.
std::wstring SystemLocaleName(const std::string& locale)
{
    std::wstring name(locale.begin(), locale.end());
    for (wchar_t& c : name)
        if (c == L'_')
            c = L'-';
    if (name.empty() || !IsValidLocaleName(name.c_str()))
        return LOCALE_NAME_INVARIANT;
    return name;
}

} // namespace

struct Collation::Impl {
    std::wstring locale;
    bool user = false;
};

Collation Collation::ForUserLocale()
{
    Collation collation("");
    collation.impl_->user = true;
    return collation;
}

Collation::Collation(const std::string& locale) : impl_(std::make_unique<Impl>(Impl{SystemLocaleName(locale)})) {}

Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;
Collation::~Collation() = default;

int Collation::Compare(std::u16string_view a, std::u16string_view b) const
{
    // No flags: case decides between names that differ only in case, and the
    // word sort keeps hyphens and apostrophes from splitting words.
    const wchar_t* locale = impl_->user ? LOCALE_NAME_USER_DEFAULT : impl_->locale.c_str();
    const int result =
        CompareStringEx(locale, 0, reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                        reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (result == 0) // only for bad arguments: fall back to the order of the code units
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result - CSTR_EQUAL;
}

} // namespace bitloom
