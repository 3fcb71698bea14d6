#include "catalogue/EditorRows.h"

#include "catalogue/Collation.h"
#include "catalogue/PictureDescription.h"
#include "platform/FolderListing.h"
#include "platform/IntConv.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <cstdint>

namespace bitloom {

namespace {

// The rows of a table from one row on, with their names as the comparison
// takes them, in blocks that know their greatest name. A newcomer goes before
// the first row whose name does not sort before the newcomer's: a block whose
// greatest name sorts before it is passed over whole, so a place is found
// without comparing with every row, and it is the place a walk row by row
// finds. The rows are put back in the table in their order once, at the end.
class RowPlaces final {
public:
    RowPlaces(RowTable& table, std::size_t first, const Collation& collation)
        : table_(table), first_(first), collation_(collation)
    {
        for (std::size_t i = first; i < table.rows.size(); ++i) {
            const std::uint32_t member = Keep(std::move(table.rows[i]));
            if (blocks_.empty() || blocks_.back().members.size() == BlockSize)
                blocks_.push_back({{}, member});
            Join(blocks_.back(), blocks_.back().members.end(), member);
        }
        table.rows.resize(first);
    }
    RowPlaces(const RowPlaces&) = delete;
    RowPlaces& operator=(const RowPlaces&) = delete;

    // Adds row, compared by the name probe.
    void Add(EditorRow row, std::u16string_view probe)
    {
        const std::uint32_t member = Keep(std::move(row));
        const auto notBefore = [&](std::uint32_t i) { return collation_.Compare(keys_[i], probe) >= 0; };
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            Block& block = blocks_[b];
            if (!notBefore(block.greatest))
                continue;
            Join(block, std::find_if(block.members.begin(), block.members.end(), notBefore), member);
            if (block.members.size() > 2 * BlockSize)
                Split(b);
            return;
        }
        if (blocks_.empty() || blocks_.back().members.size() >= 2 * BlockSize)
            blocks_.push_back({{}, member});
        Join(blocks_.back(), blocks_.back().members.end(), member);
    }

    // Puts the rows back into the table in their order.
    ~RowPlaces()
    {
        table_.rows.reserve(first_ + rows_.size());
        for (const Block& block : blocks_)
            for (std::uint32_t i : block.members)
                table_.rows.push_back(std::move(rows_[i]));
    }

private:
    static constexpr std::size_t BlockSize = 64;

    struct Block {
        std::vector<std::uint32_t> members; // indexes into rows_ and keys_, in order
        std::uint32_t greatest;             // the member whose name sorts last
    };

    std::uint32_t Keep(EditorRow row)
    {
        keys_.push_back(Utf16(DisplayName(row.name)));
        rows_.push_back(std::move(row));
        return static_cast<std::uint32_t>(rows_.size() - 1);
    }

    void Join(Block& block, std::vector<std::uint32_t>::iterator at, std::uint32_t member)
    {
        block.members.insert(at, member);
        if (collation_.Compare(keys_[member], keys_[block.greatest]) > 0)
            block.greatest = member;
    }

    void Split(std::size_t b)
    {
        std::vector<std::uint32_t>& members = blocks_[b].members;
        Block second{{members.begin() + static_cast<std::ptrdiff_t>(members.size() / 2), members.end()}, 0};
        members.resize(members.size() / 2);
        for (Block* half : {&blocks_[b], &second}) {
            half->greatest = half->members.front();
            for (std::uint32_t i : half->members)
                if (collation_.Compare(keys_[i], keys_[half->greatest]) > 0)
                    half->greatest = i;
        }
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(second));
    }

    RowTable& table_;
    std::size_t first_;
    const Collation& collation_;
    std::vector<EditorRow> rows_;
    std::vector<std::u16string> keys_;
    std::vector<Block> blocks_;
};

} // namespace

std::string_view KindText(RowKind kind)
{
    return kind == RowKind::Folder ? "dir" : "fil";
}

void ListFolders(RowTable& table, const std::filesystem::path& folder, const Collation& collation)
{
    RowPlaces places(table, 0, collation);
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (!entry.IsFolder || entry.Name.starts_with('.'))
            continue;
        std::string shown = DisplayName(entry.Name);
        const std::u16string probe = Utf16(shown);
        const std::string na(NotAvailable);
        places.Add({RowKind::Folder, entry.Name, std::move(shown), na, na, na, na, na, na}, probe);
        ++table.folderCount;
    }
}

void ListPictures(RowTable& table, const std::filesystem::path& folder, const Collation& collation)
{
    RowPlaces places(table, table.folderCount, collation);
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (entry.IsFolder || !entry.Archive)
            continue;
        const std::u16string base(Utf16(WithoutExtension(DisplayName(entry.Name))));
        DescriptionTexts values = ReadDescriptionTexts(folder / Utf8Path(entry.Name));
        places.Add({RowKind::Picture, entry.Name, values.Hint, values.Hint, std::move(values.Offs),
                    std::move(values.Bppc), std::move(values.Width), std::move(values.WidthImage),
                    std::move(values.Height)},
                   base);
    }
}

std::optional<std::size_t> FindRow(const RowTable& table, std::string_view name, RowKind kind)
{
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        if (table.rows[i].kind == kind && table.rows[i].name == name)
            return i;
    return std::nullopt;
}

std::string_view Extension(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view WithoutExtension(std::string_view name)
{
    return name.substr(0, name.size() - Extension(name).size());
}

std::string NameBoxText(const EditorRow& row)
{
    return std::string(WithoutExtension(DisplayName(row.name)));
}

BppcItem BppcListItem(std::string_view bppc)
{
    if (bppc == NotAvailable)
        return {};
    const std::optional<std::int32_t> number = TryStrToInt(bppc);
    if (!number)
        return {-1, msg::NotAnInteger(bppc)};
    return {*number >= 1 && *number <= 3 ? *number - 1 : -1, std::nullopt};
}

std::string BppcText(int item)
{
    return std::to_string(item < 0 ? 0 : item + 1);
}

} // namespace bitloom
