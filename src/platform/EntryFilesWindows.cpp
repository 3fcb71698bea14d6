// Entries of a catalogue folder on Windows, where a rename without the
// replace flag never takes an existing name, and a link is a reparse point
// that is renamed or removed as itself.

#include "platform/EntryFiles.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/WindowsFile.h"

#include <windows.h>

namespace bitloom {

namespace {

bool Taken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

[[noreturn]] void Fail(unsigned long error, const std::filesystem::path& file)
{
    throw Error(IoErrorText(static_cast<int>(error), file));
}

} // namespace

bool RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (from == to)
        return false;
    return MoveFileExW(windows::SystemPath(from).c_str(), windows::SystemPath(to).c_str(), 0) != 0;
}

bool CreateNewFile(const std::filesystem::path& file, std::string_view bytes)
{
    if (EntryKindOf(file) != EntryKind::None)
        return false;
    windows::TemporaryFile temp(file, ".new");
    if (temp.Error() != 0)
        Fail(temp.Error(), file);
    if (const unsigned long error = temp.Finish(bytes); error != 0)
        Fail(error, file);
    if (const unsigned long error = temp.MoveTo(file, false); error != 0) {
        if (Taken(error))
            return false;
        Fail(error, file);
    }
    return true;
}

bool CreateFolderEntry(const std::filesystem::path& folder)
{
    if (CreateDirectoryW(windows::SystemPath(folder).c_str(), nullptr))
        return true;
    const DWORD error = GetLastError();
    if (Taken(error))
        return false;
    Fail(error, folder);
}

EntryKind EntryKindOf(const std::filesystem::path& entry)
{
    const DWORD attributes = windows::AttributesOf(entry);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::None;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return EntryKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

bool RemoveEntry(const std::filesystem::path& entry)
{
    // A link to a folder is itself a folder entry: removing it as one takes
    // the link away and leaves what it leads to.
    const DWORD attributes = windows::AttributesOf(entry);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const std::wstring name = windows::SystemPath(entry);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return RemoveDirectoryW(name.c_str()) != 0;
    return DeleteFileW(name.c_str()) != 0;
}

} // namespace bitloom
