#include "catalogue/CatalogueLevel.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Picture.h"
#include "cli/PngFile.h"
#include "cli/Progress.h"
#include "platform/AddressFormat.h"
#include "platform/Collation.h"
#include "platform/FileBatch.h"
#include "platform/FileIdentity.h"
#include "platform/FlashFile.h"
#include "platform/FolderListing.h"
#include "platform/Messages.h"
#include "platform/Utf8Path.h"

#include <set>
#include <tuple>

namespace bitloom::cli {

namespace {

// A picture that the menus list, and where its PNG goes.
struct ListedPicture {
    std::filesystem::path file;   // its description file
    std::filesystem::path folder; // its folder below OUTDIR (and below the catalogue)
    std::filesystem::path png;    // below OUTDIR
    std::string hint;
};

// The pictures of one folder, under the heading of that folder.
struct PictureGroup {
    std::string heading; // the folder's path below the catalogue, as the user reads it
    std::vector<ListedPicture> pictures;
};

// Walks the catalogue as the menus open it, level by level, in the menus' order:
// a level's sub-folders, then its pictures.
class CatalogueWalk final {
public:
    explicit CatalogueWalk(const Collation& collation) : collation_(collation) {}

    void Level(const std::filesystem::path& folder, const std::filesystem::path& relative, const std::string& heading)
    {
        // Links may lead back up the tree (two links to "." double the walk at
        // every level) or into /proc, which leads everywhere: each real folder
        // is walked once, and the kernel's made-up trees not at all.
        const std::optional<FileIdentity> identity = IdentityOf(folder);
        if (!identity || !visited_.insert(*identity).second || IsPseudoFileSystem(folder))
            return;
        PictureGroup group{heading, {}};
        std::set<std::filesystem::path> taken;
        for (const LevelEntry& entry : BuildLevel(folder, false, collation_)) {
            const std::string name = Utf8Text(entry.path.filename());
            if (entry.role == LevelEntry::Role::Folder) {
                std::string path = heading;
                if (!path.empty())
                    path += " / ";
                path += DisplayName(name);
                Level(entry.path, relative / entry.path.filename(), path);
            } else if (entry.role == LevelEntry::Role::Picture && entry.caption != "-") {
                // A caption of "-" is a separator line in the menus, not a picture.
                std::filesystem::path png = entry.path.filename();
                png.replace_extension(".png");
                // Two files that differ only in their extensions keep them both.
                if (!taken.insert(png).second) {
                    png = entry.path.filename();
                    png += ".png";
                }
                taken.insert(png);
                group.pictures.push_back({entry.path, relative, relative / png, entry.caption});
            }
        }
        if (!group.pictures.empty())
            groups_.push_back(std::move(group));
    }

    // A folder's group follows the groups of its sub-folders, as its pictures
    // follow its sub-folders in the menu.
    std::vector<PictureGroup> Groups() && { return std::move(groups_); }

private:
    const Collation& collation_;
    std::vector<PictureGroup> groups_;
    // Ordered by hand: clang-tidy 14 misreads the defaulted <=> of FileIdentity.
    struct IdentityOrder {
        bool operator()(const FileIdentity& a, const FileIdentity& b) const
        {
            return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
        }
    };
    std::set<FileIdentity, IdentityOrder> visited_;
};

std::string Html(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A relative path as a link: every byte but the plainest ones escaped.
std::string Link(const std::filesystem::path& relative)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char8_t c : relative.generic_u8string()) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        }
    }
    return out;
}

// The viewer's formats as the captions have always named them; the others by
// the table's name.
std::string FormatText(const Placement& p)
{
    switch (p.layout.colorMode) {
    case 1: return "1 bpp";
    case 2: return "2 bpp, four colours";
    case 3: return "2 bpp, grey";
    default: return Html(p.formatName);
    }
}

std::string Caption(const Placement& p)
{
    std::string text =
        FormatFileOffset(p.offset) + ", " + Decimal(p.layout.width) + " &times; " + Decimal(p.layout.height);
    if (p.layout.pictureWidth != p.layout.width)
        text += " (picture width " + Decimal(p.layout.pictureWidth) + ")";
    return text + ", " + FormatText(p);
}

void MakeFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec && !std::filesystem::is_directory(folder, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
        throw Error(msg::UnableToWriteBecause(Utf8Text(folder), Why(ec)));
}

// Whether the folder out lies in the catalogue or is the catalogue: the next
// export would list its own pictures, or write over description files.
bool Inside(const std::filesystem::path& out, const std::filesystem::path& catalogue)
{
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(catalogue), ec);
    const std::filesystem::path there = std::filesystem::weakly_canonical(std::filesystem::absolute(out), ec);
    if (ec)
        return false;
    const std::filesystem::path relative = there.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

int Export(std::span<const std::string> words)
{
    const Arguments arguments(words, {"--output", "--scale"}, {});
    const std::vector<std::string> files = arguments.Expect({"CATALOGUE", "DUMP"});
    const auto output = arguments.Value("--output");
    if (!output)
        throw UsageError(msg::Missing("-o OUTDIR"));
    const auto scale = static_cast<int>(arguments.Number("--scale", 1, 32, 1));
    const std::filesystem::path catalogue = Utf8Path(files[0]);
    const std::filesystem::path outdir = Utf8Path(*output);
    if (!std::filesystem::is_directory(catalogue))
        throw Error(files[0] + ": " + std::string(msg::FileNotFound));
    if (Inside(outdir, catalogue))
        throw UsageError(*output + ": " + std::string(msg::OutputInsideCatalogue));

    const Collation collation = Collation::ForUserLocale();
    CatalogueWalk walk(collation);
    const std::string root = DisplayName(Utf8Text(std::filesystem::absolute(catalogue).lexically_normal().filename()));
    walk.Level(catalogue, {}, "");
    const std::vector<PictureGroup> groups = std::move(walk).Groups();

    const FlashFile dump = OpenDump(files[1]);
    const std::filesystem::path dumpPath = Utf8Path(files[1]);
    MakeFolder(outdir);
    // Every file is written whole beside its place first and synced with all
    // the others at once at the end, not two waits for the disk per picture.
    FileBatch batch;

    std::size_t total = 0;
    for (const PictureGroup& group : groups)
        total += group.pictures.size();
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(root) +
                       "</title>\n<style>\nfigure { display: inline-block; margin: 8px; vertical-align: top; }\n"
                       "img { image-rendering: pixelated; border: 1px solid #ccc; }\n"
                       "figcaption { font-size: small; }\n</style>\n</head>\n<body>\n<h1>" +
                       Html(root) + "</h1>\n";
    int failed = 0;
    std::size_t done = 0;
    {
        Progress progress("export", static_cast<std::int64_t>(total), 1);
        for (const PictureGroup& group : groups) {
            std::string figures;
            for (const ListedPicture& picture : group.pictures) {
                progress.Update(static_cast<std::int64_t>(done++));
                try {
                    Placement placement;
                    try {
                        placement = PlacementOf(picture.file);
                        CheckLayout(placement, "");
                    } catch (const Error& e) {
                        throw UsageError(e.what());
                    }
                    const PngImage image =
                        DrawPicture(placement, PaletteOf(dump, placement),
                                    ReadDumpBytes(dump, placement.offset, PictureByteCount(placement)));
                    MakeFolder(outdir / picture.folder);
                    RefuseInputAsOutput(outdir / picture.png, {dumpPath});
                    batch.Add(outdir / picture.png, EncodePng(image, scale));
                    figures += "<figure><img src=\"" + Link(picture.png) + "\" alt=\"" + Html(picture.hint) +
                               "\" width=\"" + Decimal(static_cast<std::int64_t>(placement.layout.width) * scale) +
                               "\" height=\"" + Decimal(static_cast<std::int64_t>(placement.layout.height) * scale) +
                               "\"><figcaption>" + Html(picture.hint) + "<br>" + Caption(placement) +
                               "</figcaption></figure>\n";
                } catch (const Error& e) {
                    progress.Clear();
                    Complain(Utf8Text(picture.file) + ": " + e.what());
                    ++failed;
                }
            }
            if (figures.empty())
                continue;
            // Every group under its folder's whole path, so that a folder's own
            // pictures after its sub-folders' read as its own.
            page += "<h2>" + Html(group.heading.empty() ? root : group.heading) + "</h2>\n" + figures;
        }
    }
    page += "</body>\n</html>\n";
    RefuseInputAsOutput(outdir / "index.html", {dumpPath});
    batch.Add(outdir / "index.html", page);
    batch.Commit();
    return failed > 0 ? ExitStatus::SomeEntriesFailed : ExitStatus::Done;
}

} // namespace bitloom::cli
