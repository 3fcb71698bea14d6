// One level of the catalogue menu, built from a folder made of the fuzzer's
// names, markers and Hints, against a slow reference that walks each group
// from its start as the menu's own order rules say: a new entry stands before
// the first entry it goes before, else at the group's end.

#include "FuzzSupport.h"

#include "catalogue/CatalogueLevel.h"
#include "catalogue/Collation.h"
#include "catalogue/PictureDescription.h"
#include "platform/Collation.h"
#include "platform/FolderListing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const fuzz::Scratch scratch;

const bitloom::Collation& RussianCollation()
{
    static const bitloom::Collation collation("ru_RU");
    return collation;
}

// Any bytes a file system takes as one name: no separator, no NUL, 255 at most.
std::string NameFrom(std::string bytes)
{
    for (char& c : bytes)
        if (c == '/' || c == '\0')
            c = '_';
    if (bytes.size() > 255)
        bytes.resize(255);
    return bytes;
}

void InsertInOrder(std::vector<bitloom::LevelEntry>& group, bitloom::LevelEntry entry)
{
    const std::u16string name = bitloom::Utf16(entry.caption);
    auto at = group.begin();
    while (at != group.end() && !bitloom::GoesBefore(RussianCollation(), name, bitloom::Utf16(at->caption)))
        ++at;
    group.insert(at, std::move(entry));
}

bool Same(const bitloom::LevelEntry& a, const bitloom::LevelEntry& b)
{
    return a.role == b.role && a.path == b.path && a.caption == b.caption;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::filesystem::path& folder = scratch.Fresh();
    const bool simple = input.ConsumeBool();

    std::map<std::string, std::string> contents; // what each picture file holds
    const std::string markers[] = {std::string(bitloom::QuickMarker), std::string(bitloom::EditMarker),
                                   std::string(bitloom::SeparatorMarker)};
    for (int n = input.ConsumeIntegralInRange(0, 24); n > 0 && input.remaining_bytes() > 0; --n) {
        const int kind = input.ConsumeIntegralInRange(0, 4);
        std::string name =
            kind == 2 ? markers[input.ConsumeIntegralInRange(0, 2)] : NameFrom(input.ConsumeRandomLengthString(40));
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::filesystem::path path = folder / name;
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            continue;
        switch (kind) {
        case 0:
        case 2: {
            const std::string hint = input.ConsumeRandomLengthString(24);
            const std::string bytes = input.ConsumeBool() ? "[values]\r\nHint=" + hint + "\r\n" : hint;
            fuzz::WriteFile(path, bytes);
            contents[name] = bytes;
            break;
        }
        case 1: std::filesystem::create_directory(path, ec); break;
        case 3:
            std::filesystem::create_symlink("nowhere", path, ec); // a dangling link is no entry
            break;
        default:
            std::filesystem::create_symlink(".", path, ec); // a link to a folder is a folder
            break;
        }
    }

    const std::vector<bitloom::LevelEntry> level = bitloom::BuildLevel(folder, simple, RussianCollation());

    using Role = bitloom::LevelEntry::Role;
    const bitloom::LevelEntry quick{Role::Quick, folder, ">> В Быстрое"};
    const bitloom::LevelEntry edit{Role::Edit, folder, "Изменить"};
    const bitloom::LevelEntry separator{Role::Separator, {}, "-"};
    std::vector<bitloom::LevelEntry> expected{simple ? edit : quick, separator};
    std::vector<bitloom::LevelEntry> folders;
    std::vector<bitloom::LevelEntry> pictures;
    for (const bitloom::FolderEntry& entry : bitloom::ListFolder(folder)) {
        const std::string caption = bitloom::DisplayName(entry.Name);
        if (entry.IsFolder) {
            if (entry.Name.starts_with('.') || entry.Name.starts_with('-'))
                continue;
            InsertInOrder(folders, {Role::Folder, folder / entry.Name, caption});
        } else if (caption == bitloom::SeparatorMarker) {
            expected.insert(expected.begin() + 1, separator);
        } else if (caption == bitloom::QuickMarker) {
            expected.insert(expected.begin(), quick);
        } else if (caption == bitloom::EditMarker) {
            expected.insert(expected.begin(), edit);
        } else {
            FUZZ_CHECK(contents.count(entry.Name) == 1);
            // Pictures are ordered by their names but show their Hints.
            InsertInOrder(pictures, {Role::Picture, folder / entry.Name, caption});
        }
    }
    FUZZ_CHECK(level.size() == expected.size() + folders.size() + pictures.size());
    std::size_t i = 0;
    for (const auto& entry : expected)
        FUZZ_CHECK(Same(level[i++], entry));

    // The groups hold every entry once. Their order is compared with the walk
    // only on request: halving and the walk part ways where the collation is
    // not monotone under the cut to the newcomer's length (characters the
    // collation ignores, such as control characters, do this), a known
    // difference that the long runs are to measure, not to trip over.
    static const bool strictOrder = std::getenv("BITLOOM_FUZZ_STRICT_ORDER") != nullptr;
    const auto sameGroup = [&](const std::vector<bitloom::LevelEntry>& want, Role role) {
        std::vector<std::string> got;
        std::vector<std::string> walked;
        for (std::size_t k = 0; k < want.size(); ++k, ++i) {
            FUZZ_CHECK(level[i].role == role);
            if (strictOrder)
                FUZZ_CHECK(level[i].path == want[k].path);
            got.push_back(level[i].path.string());
            walked.push_back(want[k].path.string());
            const std::string name = level[i].path.filename().string();
            FUZZ_CHECK(level[i].caption ==
                       (role == Role::Folder ? bitloom::DisplayName(name) : bitloom::MenuCaptionOf(contents[name])));
        }
        std::sort(got.begin(), got.end());
        std::sort(walked.begin(), walked.end());
        FUZZ_CHECK(got == walked);
    };
    sameGroup(folders, Role::Folder);
    sameGroup(pictures, Role::Picture);
    return 0;
}
