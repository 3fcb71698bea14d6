// detect_bench_make: builds one dump of the detection benchmark and its
// ground truth from files that Debian packages install, none drawn by us.
//
//   detect_bench_make --out DIR --seed N --mib M [--pool tuning|unseen] [--targets N]
//
// writes DIR/detect-<M>m-s<N>-<pool>.bin and .truth, each through a temporary
// file beside it. Everything is chosen by the seed from sorted lists of the
// installed files, so the same seed on the same installed packages gives the
// same bytes; the truth names every file used with its SHA-256, so a changed
// package shows. docs/detect-bench.md describes the choices and the file.

#include "Sha256.h"
#include "Truth.h"
#include "viewer/PixelCodec.h"
#include "viewer/PixelFormat.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <spng.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace detectbench;

namespace {

// SplitMix64: a few lines, the same numbers on every machine and compiler
// (the standard library's distributions are not).
class Rng final {
public:
    // The whole sequence follows from the seed alone, so two runs with the same seed draw the same
    // numbers in the same order.
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next()
    {
        // Each call first moves the state on by a fixed odd step; the two multiply-and-shift
        // rounds below then scramble that state into the returned number.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; n > 0.
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    // Both ends are included and low must not exceed high: Between(256, 1024) draws Below(769),
    // which is 0..768, and adds 256, giving 256..1024.
    std::int64_t Between(std::int64_t low, std::int64_t high)
    {
        return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low + 1)));
    }
    template <typename T>
    const T& Pick(const std::vector<T>& items)
    {
        // items must not be empty, since Below(0) would divide by zero. Run checks every list
        // before its first draw, and the other lists picked from are fixed and non-empty.
        return items[Below(items.size())];
    }

private:
    // Only Next changes it. Run, Surroundings and the makers share one Rng, so any extra or
    // reordered draw changes every choice after it.
    std::uint64_t state_;
};

// The hold-back rule for everything but the fonts: a name whose SHA-256
// starts with an odd byte belongs to the unseen pool. Icons are split by file
// name alone, so an icon is on the same side at every size.
bool HeldBack(const std::string& name)
{
    // Only the name is hashed, never the file's contents. The pool a file falls in therefore does
    // not change when a package updates the file.
    Sha256 sha;
    sha.Add({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    const std::string hex = sha.Hex();
    // The first two hex digits are the hash's first byte: a hash beginning "a3" gives 163, which
    // is odd, so that name goes to the unseen pool.
    return (std::stoi(hex.substr(0, 2), nullptr, 16) & 1) != 0;
}

// symlink_status does not follow a link, so a link to a regular file is rejected. An error yields
// a status that is not regular, which also gives false.
bool IsRegularFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.symlink_status(error).type() == fs::file_type::regular;
}

// Regular files (never links, so no file counts twice) of a folder whose name
// passes keep, sorted by path.
template <typename Keep>
std::vector<std::string> ListFiles(const fs::path& folder, Keep keep)
{
    // A folder that cannot be opened leaves the iterator empty rather than throwing. The list then
    // stays empty, and Run reports the missing installs.
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (IsRegularFile(entry) && keep(entry.path()))
            files.push_back(entry.path().string());
    }
    // Directory order depends on the filesystem; sorting makes the list, and so every seeded pick
    // from it, the same from machine to machine.
    std::sort(files.begin(), files.end());
    return files;
}

// Unlike ListFiles, is_directory follows links, so a linked folder is listed as well.
std::vector<std::string> SortedSubfolders(const fs::path& folder)
{
    std::vector<std::string> folders;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error))
            folders.push_back(entry.path().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Lists {
    std::vector<std::string> fonts;
    std::vector<std::string> icons;
    std::vector<std::string> code;
    std::vector<std::string> compressed;
    std::vector<std::string> texts;
};

// unseen picks the held-back half of every list. Fonts are split by folder, icons by file name,
// and the rest by full path.
Lists ListSources(bool unseen)
{
    Lists lists;
    // The X11 misc folder holds xfonts-base and xfonts-terminus; 100dpi is
    // xfonts-100dpi alone, never used by the tuning pool.
    const auto pcf = [](const fs::path& p) { return EndsWith(p.string(), ".pcf.gz"); };
    lists.fonts = ListFiles(unseen ? "/usr/share/fonts/X11/100dpi" : "/usr/share/fonts/X11/misc", pcf);
    // Each candidate stays only when its HeldBack result matches the pool asked for, so the two
    // pools never share a name.
    const auto side = [unseen](const std::string& name) { return HeldBack(name) == unseen; };
    for (const char* size : {"16x16", "22x22", "32x32"}) {
        for (const std::string& category : SortedSubfolders(fs::path("/usr/share/icons/Tango") / size)) {
            for (const std::string& icon : ListFiles(category, [&](const fs::path& p) {
                     return p.extension() == ".png" && side(p.filename().string());
                 }))
                lists.icons.push_back(icon);
        }
    }
    // For code, compressed and text files the whole path is hashed, so equal names in different
    // folders can fall on different sides.
    const auto byPath = [&](const fs::path& p) { return side(p.string()); };
    lists.code = ListFiles("/usr/bin", byPath);
    // Any ".so" inside the name counts, so versioned names such as libfoo.so.6 are kept as well.
    for (const std::string& library : ListFiles("/usr/lib/x86_64-linux-gnu", [&](const fs::path& p) {
             return p.filename().string().find(".so") != std::string::npos && byPath(p);
         }))
        lists.code.push_back(library);
    // Programs and libraries come from two folders; sorting again orders the combined list by path
    // before any pick.
    std::sort(lists.code.begin(), lists.code.end());
    for (const std::string& package : SortedSubfolders("/usr/share/doc")) {
        for (const std::string& file :
             ListFiles(package, [&](const fs::path& p) { return p.extension() == ".gz" && byPath(p); }))
            lists.compressed.push_back(file);
        for (const std::string& file :
             ListFiles(package, [&](const fs::path& p) { return p.filename() == "copyright" && byPath(p); }))
            lists.texts.push_back(file);
    }
    return lists;
}

// Reads at most most bytes from offset, or to the end when most is negative. A file of 100 bytes
// read at offset 96 with most 16 gives 4 bytes. An unopenable file, an offset past the end or a
// failed read gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::string& path, std::int64_t offset = 0, std::int64_t most = -1)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::int64_t size = in.tellg();
    // An offset equal to the size passes and yields zero bytes.
    if (offset > size)
        return {};
    const std::int64_t take = most < 0 ? size - offset : std::min(most, size - offset);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(take));
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(bytes.data()), take);
    if (!in)
        return {};
    return bytes;
}

// Returns -1 when the size cannot be read; Code then skips the file, since -1 is below 4096.
std::int64_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

// The files a dump was built from, numbered in the order of first use.
class Sources final {
public:
    // The first use of a path hashes the file and gives it the next index; later uses return that
    // index without hashing again.
    std::int32_t Use(const std::string& path)
    {
        const auto known = index_.find(path);
        if (known != index_.end())
            return known->second;
        const std::string sha = Sha256OfFile(path);
        // A file that cannot be hashed stops the whole build, so a truth never names a source
        // without its SHA-256.
        if (sha.empty())
            throw std::runtime_error("cannot read " + path);
        // Indices run 0, 1, 2, … in order of first use, matching the file's position in list_.
        const auto index = static_cast<std::int32_t>(list_.size());
        list_.push_back({sha, path});
        index_[path] = index;
        return index;
    }
    const std::vector<Source>& List() const { return list_; }

private:
    std::vector<Source> list_;
    // Maps a path to its position in list_, so a file used many times is listed and hashed once.
    std::map<std::string, std::int32_t> index_;
};

// A picture made, before it is laid in: count glyphs of width x glyphHeight
// pixel values each.
struct Made {
    // Name looked up with FindPixelFormat; the callers dereference the result, so it must be a
    // known format.
    std::string format;
    std::int32_t width = 0;
    std::int32_t glyphHeight = 0;
    // One vector of width × glyphHeight values per glyph, row by row (index y × width + x).
    // Several glyphs stack into a single tall picture.
    std::vector<std::vector<std::uint32_t>> glyphs;
    std::string kind;
    // Index into Sources, or -1 until a source has been set.
    std::int32_t source = -1;
};

// The same size triple that Run passes to WritePixelValues, so each glyph's slot in the dump
// matches what the writer fills.
std::int64_t GlyphBytes(const Made& made)
{
    return bitloom::PictureBytes(*bitloom::FindPixelFormat(made.format), {made.width, made.glyphHeight, made.width});
}

// The paddings that move a row of this many bits: the others name the same bytes.
std::vector<std::string> Paddings(const std::string& base, std::int32_t rowBits)
{
    std::vector<std::string> names;
    std::int64_t last = rowBits;
    for (const int align : {8, 16, 32}) {
        const std::int64_t padded = (rowBits + align - 1) / align * align;
        if (padded != last)
            names.push_back(base + "-pad" + std::to_string(align));
        last = padded;
    }
    return names;
}

// Owns a FreeType library for the whole run. Copying is deleted because the destructor frees the
// library.
class FontMaker final {
public:
    FontMaker()
    {
        if (FT_Init_FreeType(&library_) != 0)
            throw std::runtime_error("FreeType does not start");
    }
    ~FontMaker() { FT_Done_FreeType(library_); }
    FontMaker(const FontMaker&) = delete;
    FontMaker& operator=(const FontMaker&) = delete;

    // A glyph table from a font of the list; nothing when the font drawn has
    // no bitmap strike of a usable size or lacks the characters.
    std::optional<Made> Make(Rng& rng, const std::string& path)
    {
        // The face is freed before returning, so the Made holds only pixel values copied out of
        // it.
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) != 0)
            return std::nullopt;
        std::optional<Made> made = Render(rng, face);
        FT_Done_Face(face);
        return made;
    }

private:
    static std::optional<Made> Render(Rng& rng, FT_Face face)
    {
        // Only the first bitmap strike is used; scalable fonts without strikes are skipped.
        if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0)
            return std::nullopt;
        // A font of an 8-bit code page (KOI8-R, ISO 8859-5, CP1251) has no
        // Unicode map; its own codes are what a firmware's table is indexed by.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 &&
            (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0))
            return std::nullopt;
        // The height comes from the strike. Ascent and widest advance are 26.6 fixed point, and
        // shifting right by 6 turns them into whole pixels.
        const std::int32_t height = face->available_sizes[0].height;
        const auto ascent = static_cast<std::int32_t>(face->size->metrics.ascender >> 6);
        const auto width = static_cast<std::int32_t>(face->size->metrics.max_advance >> 6);
        // Accepts only glyphs 4..32 pixels wide and 5..32 high; any other font is skipped for
        // another attempt.
        if (width < 4 || width > 32 || height < 5 || height > 32)
            return std::nullopt;
        // Runs of characters that firmware keeps: digits, capitals, printable
        // ASCII, and the printable half of an 8-bit code page.
        struct Run {
            std::uint32_t first;
            std::int32_t count;
        };
        // The last run starts at the space and takes 224 codes, which reaches up to code 255.
        static const std::vector<Run> runs = {{'0', 10}, {'A', 26}, {' ', 95}, {' ', 224}};
        const Run run = rng.Pick(runs);
        int present = 0;
        for (std::int32_t i = 0; i < run.count; ++i)
            present += FT_Get_Char_Index(face, run.first + static_cast<std::uint32_t>(i)) != 0 ? 1 : 0;
        // At least 80% of the run must exist. For the 26 capitals that needs present × 10 ≥ 208,
        // so 21 or more glyphs.
        if (present * 10 < run.count * 8)
            return std::nullopt;

        // Repeated names weight the draw: before padding, plain "mono" has 3 chances in 7.
        std::vector<std::string> formats = {"mono",     "mono",       "mono",          "mono-lsb",
                                            "mono-lsb", "mono-pages", "mono-pages-msb"};
        // Each padding that changes the row is added twice, so padded tables are drawn about as
        // often as plain mono.
        for (const std::string& padded : Paddings("mono", width)) {
            formats.push_back(padded);
            formats.push_back(padded);
        }
        Made made;
        made.format = rng.Pick(formats);
        made.width = width;
        made.glyphHeight = height;
        made.kind = "font";
        for (std::int32_t i = 0; i < run.count; ++i) {
            // A character that fails to load or isn't a mono bitmap stays all zeros. The table
            // keeps run.count glyphs either way.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0);
            if (FT_Load_Char(face, run.first + static_cast<std::uint32_t>(i), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) ==
                    0 &&
                face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                const int left = face->glyph->bitmap_left;
                // ascent minus the glyph's top puts every glyph on one baseline inside the width ×
                // height cell.
                const int top = ascent - face->glyph->bitmap_top;
                for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
                    for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                        const int cx = left + x;
                        const int cy = top + y;
                        // Bitmap pixels outside the cell are dropped.
                        if (cx < 0 || cx >= width || cy < 0 || cy >= height)
                            continue;
                        // Mono bitmaps hold 8 pixels a byte, the leftmost in the high bit; pitch
                        // is the byte count of one row.
                        const std::uint8_t byte = bitmap.buffer[y * bitmap.pitch + x / 8];
                        pixels[static_cast<std::size_t>(cy * width + cx)] = (byte >> (7 - x % 8)) & 1U;
                    }
                }
            }
            made.glyphs.push_back(std::move(pixels));
        }
        return made;
    }

    FT_Library library_ = nullptr;
};

// An icon's pixels over white, as 8-bit RGBA; empty when the PNG does not read.
std::vector<std::uint8_t> ReadIcon(const std::string& path, std::int32_t& width, std::int32_t& height)
{
    // Width and height are written even on failure; the zeroed header gives 0 × 0 when the PNG
    // header does not read.
    const std::vector<std::uint8_t> file = ReadFile(path);
    spng_ctx* context = spng_ctx_new(0);
    std::vector<std::uint8_t> rgba;
    spng_ihdr header{};
    std::size_t size = 0;
    if (context != nullptr && spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
        spng_get_ihdr(context, &header) == 0 && spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        // SPNG_DECODE_TRNS applies a tRNS chunk, so colour-keyed transparency also reaches the
        // alpha byte.
        if (spng_decode_image(context, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
            rgba.clear();
    }
    spng_ctx_free(context);
    width = static_cast<std::int32_t>(header.width);
    height = static_cast<std::int32_t>(header.height);
    // Any mismatch between the decoded size and width × height × 4 gives an empty result, which
    // MakeIcons treats as unreadable.
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        rgba.clear();
    return rgba;
}

// The reductions a firmware's maker would make once: the icon laid over
// white; 1, 2 and 4 bits by darkness (0 the white of the viewer's palettes),
// transparent pixels 0; RGB565 from the channels' high bits.
std::vector<std::uint32_t> Reduce(const std::vector<std::uint8_t>& rgba, int bitsPerPixel)
{
    // Values come one per pixel, in the same row order as the RGBA input.
    std::vector<std::uint32_t> values(rgba.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint32_t alpha = rgba[4 * i + 3];
        std::uint32_t channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = (rgba[4 * i + static_cast<std::size_t>(c)] * alpha + 255 * (255 - alpha)) / 255;
        // Opaque red (255, 0, 0) gives luma 76245 / 1000 = 76 and dark 179.
        const std::uint32_t luma = (299 * channel[0] + 587 * channel[1] + 114 * channel[2]) / 1000;
        const std::uint32_t dark = 255 - luma;
        switch (bitsPerPixel) {
        // For that red: 1 bit gives 1 (luma 76 < 160), 2 bits give 179 × 4 / 256 = 2, and 4 bits
        // give 179 × 16 / 256 = 11.
        case 1: values[i] = alpha >= 128 && luma < 160 ? 1 : 0; break;
        case 2: values[i] = alpha >= 128 ? dark * 4 / 256 : 0; break;
        case 4: values[i] = alpha >= 128 ? dark * 16 / 256 : 0; break;
        // Any other depth (16 here) packs 5, 6 and 5 high bits; opaque red gives 31 << 11.
        default: values[i] = ((channel[0] >> 3) << 11) | ((channel[1] >> 2) << 5) | (channel[2] >> 3); break;
        }
    }
    return values;
}

// Returns nothing when the first icon drawn is unusable; Run then tries again.
std::optional<Made> MakeIcons(Rng& rng, const std::vector<std::string>& icons, Sources& sources)
{
    const std::size_t first = rng.Below(icons.size());
    // Most icons stand alone; some are a strip of the icons that follow in
    // the list, of the same size, as a firmware keeps its status icons.
    const std::int32_t count = rng.Below(10) < 7 ? 1 : static_cast<std::int32_t>(rng.Between(2, 6));
    // Weights by repetition: 1-bit 7 in 20, 2-bit 5, 4-bit 4, 16-bit 4.
    static const std::vector<int> depths = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 4, 4, 4, 4, 16, 16, 16, 16};
    const int depth = rng.Pick(depths);
    Made made;
    made.kind = "icon";
    // A strip also ends at the end of the list, so it can hold fewer icons than count.
    for (std::int32_t i = 0; i < count && first + static_cast<std::size_t>(i) < icons.size(); ++i) {
        const std::string& path = icons[first + static_cast<std::size_t>(i)];
        std::int32_t width = 0;
        std::int32_t height = 0;
        const std::vector<std::uint8_t> rgba = ReadIcon(path, width, height);
        // Only the single icons: the animation sheets of the same folders are larger.
        if (rgba.empty() || width != height || width > 32 || (i > 0 && width != made.width))
            break;
        made.width = width;
        made.glyphHeight = height;
        // Every icon used is recorded in Sources, but the target names only the first.
        const std::int32_t source = sources.Use(path);
        if (i == 0)
            made.source = source;
        made.glyphs.push_back(Reduce(rgba, depth));
    }
    if (made.glyphs.empty())
        return std::nullopt;
    std::vector<std::string> formats;
    if (depth == 16) {
        formats = {"rgb565le", "rgb565be"};
    } else {
        // Depth 1 is named "mono", 2 and 4 are "i2" and "i4"; the plain base is listed twice to
        // weight it.
        const std::string base = depth == 1 ? "mono" : "i" + std::to_string(depth);
        formats = {base, base, base + "-lsb"};
        // A row has width × depth bits: 22 pixels at 2 bits are 44, which adds i2-pad8 (48) and
        // i2-pad32 (64) but not pad16 (also 48).
        for (const std::string& padded : Paddings(base, made.width * depth))
            formats.push_back(padded);
        if (depth == 1) {
            formats.push_back("mono-pages");
            formats.push_back("mono-pages-msb");
        }
    }
    made.format = rng.Pick(formats);
    return made;
}

// The surroundings, one stretch after another until the dump is full.
class Surroundings final {
public:
    // The longest stretch is a sixteenth of the dump within 16 KiB..512 KiB: 1 MiB gives 64 KiB,
    // 64 MiB gives the 512 KiB cap.
    Surroundings(Rng& rng, const Lists& lists, Sources& sources, std::int64_t dumpSize)
        : rng_(rng), lists_(lists), sources_(sources),
          longest_(std::clamp<std::int64_t>(dumpSize / 16, 16 << 10, 512 << 10))
    {
    }

    // The next stretch's bytes; region gets its kind and source.
    std::vector<std::uint8_t> Next(Region& region)
    {
        // Of 100 rolls, 0–44 give code, 45–64 compressed, 65–79 UTF-16, 80–89 zeros and 90–99
        // ones.
        const std::uint64_t roll = rng_.Below(100);
        if (roll < 45)
            return Code(region);
        if (roll < 65)
            return Compressed(region);
        if (roll < 80)
            return Utf16(region);
        region.kind = roll < 90 ? "zeros" : "ones";
        region.source = -1;
        // A fill run is 256 bytes up to 64 KiB or the longest stretch, whichever is smaller.
        const auto length = static_cast<std::size_t>(rng_.Between(256, std::min<std::int64_t>(64 << 10, longest_)));
        return std::vector<std::uint8_t>(length, roll < 90 ? 0x00 : 0xFF);
    }

private:
    // A slice of an executable or library, from a 16-byte boundary.
    std::vector<std::uint8_t> Code(Region& region)
    {
        // Draws up to 50 files until one starts with the ELF mark and has at least 4096 bytes;
        // otherwise the build fails.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::string& path = rng_.Pick(lists_.code);
            const std::vector<std::uint8_t> magic = ReadFile(path, 0, 4);
            const std::int64_t size = FileSize(path);
            if (magic.size() != 4 ||
                std::memcmp(magic.data(),
                            "\x7f"
                            "ELF",
                            4) != 0 ||
                size < 4096)
                continue;
            // Because longest_ is at least 16 KiB the range is valid, and the length never exceeds
            // the file.
            const std::int64_t length = std::min(size, rng_.Between(4 << 10, longest_));
            // Offsets are multiples of 16 that keep the slice inside the file: a 10000-byte file
            // and a 4096-byte slice give 0..5904 in steps of 16.
            const std::int64_t offset = rng_.Between(0, (size - length) / 16) * 16;
            region.kind = "code";
            region.source = sources_.Use(path);
            region.sourceOffset = offset;
            return ReadFile(path, offset, length);
        }
        throw std::runtime_error("no executables found");
    }

    std::vector<std::uint8_t> Compressed(Region& region)
    {
        const std::string& path = rng_.Pick(lists_.compressed);
        region.kind = "compressed";
        region.source = sources_.Use(path);
        region.sourceOffset = 0;
        // A stretch must never be empty, or Run's fill loop would not advance; an unreadable file
        // stands in as one byte.
        std::vector<std::uint8_t> bytes = ReadFile(path, 0, longest_);
        return bytes.empty() ? std::vector<std::uint8_t>(1, 0x1f) : bytes;
    }

    // A text file as UTF-16 little-endian, as phones keep their strings.
    std::vector<std::uint8_t> Utf16(Region& region)
    {
        const std::string& path = rng_.Pick(lists_.texts);
        region.kind = "utf16";
        region.source = sources_.Use(path);
        region.sourceOffset = 0;
        // Reads half the longest stretch, since every byte read yields at most two bytes out.
        const std::vector<std::uint8_t> text = ReadFile(path, 0, longest_ / 2);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < text.size();) {
            std::uint32_t code = text[i];
            // The lead byte sets the length; a sequence cut off at the end of the read is taken
            // one byte at a time.
            std::size_t length = code < 0x80 ? 1 : code >= 0xF0 ? 4 : code >= 0xE0 ? 3 : code >= 0xC0 ? 2 : 1;
            if (i + length > text.size())
                length = 1;
            if (length > 1) {
                // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C3
                // A9 gives 3, then (3 << 6) | 0x29 = 0xE9, written as E9 00.
                code &= 0x3FU >> (length - 1);
                for (std::size_t k = 1; k < length; ++k)
                    code = (code << 6) | (text[i + k] & 0x3FU);
            }
            i += length;
            // Code points above 0xFFFF become U+FFFD, so every character takes exactly two bytes.
            if (code > 0xFFFF)
                code = 0xFFFD;
            bytes.push_back(static_cast<std::uint8_t>(code));
            bytes.push_back(static_cast<std::uint8_t>(code >> 8));
        }
        // Two zero bytes stand in for an empty text, keeping the stretch non-empty.
        return bytes.empty() ? std::vector<std::uint8_t>(2, 0) : bytes;
    }

    Rng& rng_;
    const Lists& lists_;
    Sources& sources_;
    std::int64_t longest_;
};

// The data goes to a temporary beside the target, named with the process id, and is renamed over
// the target only after fsync. The final name therefore only ever shows complete contents.
void WriteAtomically(const fs::path& path, const std::uint8_t* data, std::size_t size)
{
    const fs::path temporary = path.string() + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + temporary.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    // write can return fewer bytes than asked; the loop continues from where the last call
    // stopped.
    while (done < size) {
        const ssize_t wrote = write(fd, data + done, size - done);
        if (wrote <= 0) {
            // errno is saved before close and unlink can overwrite it.
            const int error = errno;
            close(fd);
            unlink(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary.string() + ": " + std::strerror(error));
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
    }
}

struct Options {
    fs::path out;
    std::uint64_t seed = 1;
    std::int64_t mib = 1;
    std::string pool = "tuning";
    // Any negative value asks Run for its default count.
    std::int32_t targets = -1;
};

// Options come as word–value pairs in any order, and a later pair overrides an earlier one.
Options ReadOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (i + 1 >= argc)
            throw std::invalid_argument("missing value after " + word);
        // A non-number makes stoull, stoll or stoi throw invalid_argument, which main reports as a
        // usage error with exit 2.
        const std::string value = argv[++i];
        if (word == "--out")
            options.out = value;
        else if (word == "--seed")
            options.seed = std::stoull(value);
        else if (word == "--mib")
            options.mib = std::stoll(value);
        else if (word == "--pool")
            options.pool = value;
        else if (word == "--targets")
            options.targets = std::stoi(value);
        else
            throw std::invalid_argument("unknown option " + word);
    }
    // Size must be 1..1024 MiB and targets at most 40; the output folder is required.
    if (options.out.empty() || options.mib < 1 || options.mib > 1024 ||
        (options.pool != "tuning" && options.pool != "unseen") || options.targets > 40)
        throw std::invalid_argument("usage: detect_bench_make --out DIR --seed N --mib M [--pool tuning|unseen] "
                                    "[--targets N (at most 40)]");
    return options;
}

int Run(const Options& options)
{
    // The pool decides which half of every source list the dump draws from.
    const Lists lists = ListSources(options.pool == "unseen");
    if (lists.fonts.empty() || lists.icons.empty() || lists.code.empty() || lists.compressed.empty() ||
        lists.texts.empty())
        throw std::runtime_error("the fonts, icons or surroundings are not installed (tools/setup installs them)");
    Rng rng(options.seed);
    Sources sources;
    Truth truth;
    truth.seed = options.seed;
    truth.pool = options.pool;
    truth.size = options.mib << 20;
    const std::string name =
        "detect-" + std::to_string(options.mib) + "m-s" + std::to_string(options.seed) + "-" + options.pool;
    truth.dump = name + ".bin";

    std::vector<std::uint8_t> dump(static_cast<std::size_t>(truth.size));
    Surroundings surroundings(rng, lists, sources, truth.size);
    // Stretches are laid end to end; the last is cut at the dump's end, and region.bytes records
    // the length actually used.
    for (std::int64_t at = 0; at < truth.size;) {
        Region region;
        region.offset = at;
        const std::vector<std::uint8_t> bytes = surroundings.Next(region);
        region.bytes = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), truth.size - at);
        std::copy_n(bytes.begin(), region.bytes, dump.begin() + at);
        at += region.bytes;
        truth.regions.push_back(region);
    }

    // One target in each of count equal slots, at a place and alignment the
    // seed picks inside its slot.
    const std::int32_t count = options.targets >= 0 ? options.targets : truth.size >= (16 << 20) ? 40 : 24;
    FontMaker fonts;
    // With zero targets the loop below does nothing and the dump holds surroundings only.
    const std::int64_t slot = count > 0 ? truth.size / count : truth.size;
    for (std::int32_t i = 0; i < count; ++i) {
        std::optional<Made> made;
        // 40 draws in 100 ask for a font, the rest for icons; the kind stays fixed through every
        // retry.
        const bool font = rng.Below(100) < 40;
        for (int attempt = 0; attempt < 400 && !made; ++attempt) {
            if (font) {
                const std::string& path = rng.Pick(lists.fonts);
                made = fonts.Make(rng, path);
                if (made)
                    made->source = sources.Use(path);
            } else {
                made = MakeIcons(rng, lists.icons, sources);
            }
            // A picture must leave 64 bytes of its slot free. This keeps the offset range below
            // non-negative and every target inside its own slot.
            if (made && GlyphBytes(*made) * static_cast<std::int64_t>(made->glyphs.size()) > slot - 64)
                made.reset();
        }
        if (!made)
            throw std::runtime_error("no picture fits a slot of " + std::to_string(slot) + " bytes");
        const bitloom::PixelFormat format = *bitloom::FindPixelFormat(made->format);
        const std::int64_t glyphBytes = GlyphBytes(*made);
        Target target;
        target.bytes = glyphBytes * static_cast<std::int64_t>(made->glyphs.size());
        static const std::vector<std::int64_t> alignments = {1, 2, 4, 16};
        const std::int64_t align = rng.Pick(alignments);
        // Counted in steps of align from the slot's start: slot 43690, 1000 bytes and align 16
        // give 0..42688 past i × slot.
        target.offset = i * slot + rng.Between(0, (slot - target.bytes) / align) * align;
        target.width = made->width;
        target.glyphHeight = made->glyphHeight;
        target.count = static_cast<std::int32_t>(made->glyphs.size());
        target.height = target.glyphHeight * target.count;
        target.format = made->format;
        target.kind = made->kind;
        target.source = made->source;
        // Padding and the rest of a last byte are 0, as a packer leaves them.
        std::fill_n(dump.begin() + target.offset, target.bytes, 0);
        for (std::size_t g = 0; g < made->glyphs.size(); ++g) {
            // Glyph g starts g × glyphBytes into the target, so the glyphs stack into one picture
            // glyphHeight × count rows high.
            const std::span<std::uint8_t> place(dump.data() + target.offset + static_cast<std::int64_t>(g) * glyphBytes,
                                                static_cast<std::size_t>(glyphBytes));
            bitloom::WritePixelValues(format, {made->width, made->glyphHeight, made->width}, made->glyphs[g], place);
        }
        truth.targets.push_back(target);
    }
    // Taken after every target has been made, so the list includes the fonts and icons.
    truth.sources = sources.List();
    Sha256 sha;
    sha.Add(dump);
    truth.dumpSha256 = sha.Hex();

    // The dump is written before its truth, so a truth file only appears once its dump is
    // complete.
    fs::create_directories(options.out);
    WriteAtomically(options.out / truth.dump, dump.data(), dump.size());
    std::ostringstream text;
    WriteTruth(text, truth);
    const std::string written = text.str();
    WriteAtomically(options.out / (name + ".truth"), reinterpret_cast<const std::uint8_t*>(written.data()),
                    written.size());
    // Prints the truth's path as the run's only output on success.
    std::cout << (options.out / (name + ".truth")).string() << '\n';
    return 0;
}

} // namespace

// Exit 2 for bad arguments or usage, 1 for any other failure, and 0 once both files are written.
int main(int argc, char** argv)
{
    try {
        return Run(ReadOptions(argc, argv));
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "detect_bench_make: " << error.what() << '\n';
        return 1;
    }
}
