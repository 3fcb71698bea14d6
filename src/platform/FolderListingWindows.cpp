// Folder listing on Windows: the system's own attributes decide. Hidden and
// system entries are never returned, files carry their archive mark as the
// system keeps it, and "." and ".." come as the system lists them.

#include "platform/FolderListing.h"

#include "platform/Utf8Path.h"
#include "platform/WindowsFile.h"

#include <windows.h>

#include <string_view>

namespace bitloom {

namespace {

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};

} // namespace

struct FolderReader::Impl {
    std::filesystem::path folder;
};

FolderReader::FolderReader(const std::filesystem::path& folder) : impl_(std::make_unique<Impl>(Impl{folder})) {}

FolderReader::~FolderReader() = default;

std::vector<FolderEntry> FolderReader::List() const
{
    const std::filesystem::path& folder = impl_->folder;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = windows::SystemPath(folder / L"*");
    HANDLE first = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE)
        return {};
    const std::unique_ptr<void, FindCloser> find(first);
    std::vector<FolderEntry> entries;
    do {
        DWORD attributes = found.dwFileAttributes;
        // "." and ".." carry the folder's own marks: a hidden folder still
        // lists them, so that it does not look missing when it is empty.
        const bool special = std::wstring_view(found.cFileName) == L"." || std::wstring_view(found.cFileName) == L"..";
        if (!special && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
            continue;
        // A link is listed as what it leads to; one that leads nowhere is left out.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            const windows::Handle target(CreateFileW(windows::SystemPath(folder / found.cFileName).c_str(), 0,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            BY_HANDLE_FILE_INFORMATION info{};
            if (!target || !GetFileInformationByHandle(target.Get(), &info))
                continue;
            attributes = info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DIRECTORY);
        }
        const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(
            {windows::Utf8(found.cFileName), isFolder, !isFolder && (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0});
    } while (FindNextFileW(find.get(), &found));
    return entries;
}

std::string FolderReader::ReadFile(const std::string& name) const
{
    const windows::Handle file = windows::OpenForReading(impl_->folder / Utf8Path(name));
    // A pipe or device put in the file's place since the listing must not block the menu.
    if (!file || !windows::IsDiskFile(file.Get()))
        return {};
    std::string content;
    if (windows::ReadToEnd(file.Get(), content) != 0)
        content.clear();
    return content;
}

std::optional<FileStamp> FolderReader::Stamp(const std::string&) const
{
    // Windows keeps no time of change that its users cannot set back, so a
    // level is read anew at every opening.
    return std::nullopt;
}

} // namespace bitloom
