/*
 * Reads a whole file and replaces a file's content on Windows. ReplaceFileContent has TryReplace
 * check the target's folder and the target, write the content into a temporary file beside it and
 * move that over the target; any refusal or failure becomes one UnableToWrite error.
 */
#include "platform/FileReplace.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/WindowsFile.h"

#include <windows.h>

namespace bitloom {
namespace {

bool TryReplace(const std::filesystem::path& path, std::string_view content)
{
    const std::filesystem::path target = windows::ResolvedTarget(path);
    // A bare file name has no parent, so the current folder stands in for it.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();

    const DWORD folderAttributes = windows::AttributesOf(folder);
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    // A read-only file is refused; the read-only mark of a folder only
    // tells Explorer to look inside for its settings.
    const DWORD old = windows::AttributesOf(target);
    if (old == INVALID_FILE_ATTRIBUTES) {
        // A missing target is allowed, as a new file is made; any other failure to read attributes
        // refuses.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
    } else if ((old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return false;
    }

    windows::TemporaryFile temp(target, ".tmp");
    // The chain stops at the first nonzero result, so MoveTo runs only after the content is fully
    // written.
    return temp.Error() == 0 && temp.Finish(content) == 0 && temp.MoveTo(target, true) == 0;
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    const windows::Handle file = windows::OpenForReading(path);
    if (!file) {
        const DWORD error = GetLastError();
        // A missing file and a missing folder on the way both mean no file, not an error.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        throw Error(IoErrorText(static_cast<int>(error), path));
    }
    // A device or a pipe under the name must not hang the program.
    if (!windows::IsDiskFile(file.Get()))
        throw Error(std::string(msg::FileAccessDenied));
    std::string content;
    if (const unsigned long error = windows::ReadToEnd(file.Get(), content); error != 0)
        throw Error(IoErrorText(static_cast<int>(error), path));
    return content;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content)
{
    if (!TryReplace(path, content))
        throw Error(msg::UnableToWrite(path.string()));
}

} // namespace bitloom
