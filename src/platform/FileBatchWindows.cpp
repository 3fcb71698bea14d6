#include "platform/FileBatch.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"
#include "platform/WindowsFile.h"

#include <windows.h>

namespace bitloom {

// Windows offers no sync of a whole volume to a user, so each file is flushed
// as it is written; the names still all change at the end.
struct FileBatch::Pending {
    std::filesystem::path shown;
    std::filesystem::path target;
    std::unique_ptr<windows::TemporaryFile> temporary;
};

namespace {

[[noreturn]] void Fail(const std::filesystem::path& shown, unsigned long error, const std::filesystem::path& path)
{
    throw Error(msg::UnableToWriteBecause(shown.string(), IoErrorText(static_cast<int>(error), path)));
}

} // namespace

FileBatch::FileBatch() = default;
FileBatch::~FileBatch() = default;

void FileBatch::Add(const std::filesystem::path& path, std::string_view content)
{
    auto p = std::make_unique<Pending>();
    p->shown = path;
    try {
        p->target = windows::ResolvedTarget(path);
    } catch (const Error& e) {
        throw Error(msg::UnableToWriteBecause(path.string(), e.what()));
    }
    const std::filesystem::path folder = p->target.parent_path().empty() ? "." : p->target.parent_path();
    const DWORD folderAttributes = windows::AttributesOf(folder);
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) {
        // A folder that is not there makes the whole name invalid.
        const DWORD error = GetLastError();
        Fail(path, error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error, p->target);
    }
    if ((folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        Fail(path, ERROR_DIRECTORY, p->target);
    // A read-only file is refused; the read-only mark of a folder only tells
    // Explorer to look inside for its settings.
    const DWORD old = windows::AttributesOf(p->target);
    if (old == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            Fail(path, GetLastError(), p->target);
    } else if ((old & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        Fail(path, ERROR_ACCESS_DENIED, p->target);
    }
    p->temporary = std::make_unique<windows::TemporaryFile>(p->target, ".tmp");
    if (const unsigned long error = p->temporary->Error(); error != 0)
        Fail(path, error, p->target);
    if (const unsigned long error = p->temporary->Finish(content); error != 0)
        Fail(path, error, p->target);
    pending_.push_back(std::move(p));
}

void FileBatch::Commit()
{
    for (const auto& p : pending_) {
        if (const unsigned long error = p->temporary->MoveTo(p->target, true); error != 0)
            Fail(p->shown, error, p->target);
    }
    pending_.clear();
}

} // namespace bitloom
