/*
 * Carries out the catalogue editor's changes on disk. These are renaming a row's entry, writing a
 * picture's values under a chosen name, deleting a row's file or folder tree, and making the
 * delete question. A new name is used only when IsEntryName accepts it. A failed rename leaves the
 * row's old name, but WriteEntry refuses with an error a name that is already taken.
 */
#include "catalogue/EditorOperations.h"

#include "catalogue/PictureDescription.h"
#include "platform/EntryFiles.h"
#include "platform/Error.h"
#include "platform/FolderListing.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <algorithm>

namespace bitloom {

namespace {

// EntryKindOf gives one kind per path, so a link is never reported as a folder by these tests.
bool EntryExists(const std::filesystem::path& path)
{
    return EntryKindOf(path) != EntryKind::None;
}

bool IsLink(const std::filesystem::path& path)
{
    return EntryKindOf(path) == EntryKind::Link;
}

bool IsFolderItself(const std::filesystem::path& path)
{
    return EntryKindOf(path) == EntryKind::Folder;
}

} // namespace

// The typed name comes without extension, so the shown name's extension is put back. If the result
// equals the shown name, the row's own disk bytes are returned, so an unchanged name causes no
// rename. For example, row "pic.txt" with typed "pic" returns "pic.txt".
std::string SavedName(const EditorRow& row, std::string_view typedName)
{
    const std::string shown = DisplayName(row.name);
    std::string name(typedName);
    name += Extension(shown);
    return name == shown ? row.name : name;
}

bool IsEntryName(std::string_view name)
{
    // A name is refused when it is empty, when it begins with "." (which also covers "." and
    // ".."), or when it holds a slash, a backslash or a NUL. The view has length 3 so that the NUL
    // is among the characters searched for.
    return !name.empty() && !name.starts_with('.') &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string RenameFolderRow(const std::filesystem::path& folder, const EditorRow& row, const std::string& name)
{
    // The rename is only tried for a changed, acceptable name. On failure the row keeps its name.
    if (name != row.name && IsEntryName(name) && RenameEntry(folder / Utf8Path(row.name), folder / Utf8Path(name)))
        return name;
    return row.name;
}

std::string WriteEntry(const std::filesystem::path& folder, const EditorRow& row, const std::string& name,
                       const DescriptionTexts& values)
{
    // If the rename fails while the old file still exists, the values are written to the old file.
    std::string target = row.name;
    if (name != row.name && IsEntryName(name)) {
        // Writing into another entry would overwrite someone else's picture.
        if (EntryExists(folder / Utf8Path(name)))
            throw Error(msg::FileAlreadyExists);
        // A file gone since the listing is written afresh under the name chosen.
        if (RenameEntry(folder / Utf8Path(row.name), folder / Utf8Path(name)) ||
            !EntryExists(folder / Utf8Path(row.name)))
            target = name;
    }
    DescriptionTexts stored = values;
    stored.Hint = StoredHint(values.Hint);
    WriteDescription(folder / Utf8Path(target), stored);
    return target;
}

std::string StoredHint(std::string_view hint)
{
    // The file holds one line per key: a line break is stored as a blank.
    std::string text = IniSingleLine(std::string(hint));
    // When IniValueOf would not give the text back unchanged, the text is stored in quotes.
    return IniValueOf(text) == text ? text : "\"" + text + "\"";
}

void DeleteFolderTree(const std::filesystem::path& path)
{
    // A link is removed itself and never followed, so the walk stays inside the tree.
    if (IsLink(path)) {
        RemoveEntry(path);
        return;
    }
    for (const FolderEntry& entry : ListFolder(path)) {
        const std::filesystem::path item = path / Utf8Path(entry.Name);
        if (entry.IsFolder) {
            // Sub-folders whose names begin with "." are left in place.
            if (entry.Name.starts_with('.'))
                continue;
            // Removing fails for a folder that is not empty: then its content goes first.
            if (IsLink(item) || !RemoveEntry(item))
                DeleteFolderTree(item);
        } else if (entry.Archive && !IsFolderItself(item)) {
            RemoveEntry(item);
        }
    }
    // The result of removing the folder itself is not checked.
    RemoveEntry(path);
}

void DeleteRowEntry(const std::filesystem::path& folder, const EditorRow& row)
{
    const std::filesystem::path entry = folder / Utf8Path(row.name);
    // A folder row is deleted as a whole tree. A picture row is deleted only if its entry still
    // exists and is not a folder.
    if (row.kind == RowKind::Folder) {
        DeleteFolderTree(entry);
    } else if (EntryExists(entry) && !IsFolderItself(entry)) {
        RemoveEntry(entry);
    }
}

std::string DeleteQuestion(std::string_view rowText)
{
    std::string question = "Удаление \"";
    question += rowText;
    question += "\".  Подтверждаете?";
    return question;
}

} // namespace bitloom
