#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace bitloom {

// Compares texts the way the user's language sorts words: letters by their
// place in the alphabet, and case-sensitive, lower case before upper case
// where the language says nothing else. How is a matter of the platform: one
// implementation file per operating system.
class Collation final {
public:
    // The collation of the user's default locale; the root collation when there
    // is none, or when it is the plain C/POSIX locale.
    static Collation ForUserLocale();

    // The collation of a named locale ("ru_RU", "de"); the root collation for an
    // empty name.
    explicit Collation(const std::string& locale);

    Collation(Collation&&) noexcept;
    Collation& operator=(Collation&&) noexcept;
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;
    ~Collation();

    // Negative, zero or positive as a sorts before, with or after b.
    int Compare(std::u16string_view a, std::u16string_view b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bitloom
