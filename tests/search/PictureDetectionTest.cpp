/*
 * Tests DetectPictures on synthetic dumps with planted pictures: each one of at least 100 bytes
 * must show up among the top results with its width, bit depth and an offset near its start, while
 * data without pictures scores low. DetectPicturesIn reads the same range in blocks through a
 * callback and must give the same results, with offsets counted from the base it is given.
 */
#include "search/PictureDetection.h"

#include "support/SyntheticDump.h"
#include "viewer/PixelFormat.h"

#include <gtest/gtest.h>

using namespace bitloom;

namespace {

// The result that lies on the planted picture, best first; nullptr if none does.
const DetectedPicture* ResultOn(const std::vector<DetectedPicture>& results, const synthetic::Planted& p,
                                std::size_t top)
{
    // Ranges are half-open: a result at 100 with 200 bytes and a picture at 250 with 150 bytes
    // overlap, since 100 < 400 and 250 < 300.
    for (std::size_t k = 0; k < results.size() && k < top; ++k) {
        const DetectedPicture& r = results[k];
        if (r.offset < p.offset + p.bytes && p.offset < r.offset + r.Bytes())
            return &r;
    }
    return nullptr;
}

} // namespace

// Pictures of every mode planted after code, random data, text, fill and
// tables: each is found among the top results, once, with its width and mode,
// and its offset near where its first row begins.
TEST(PictureDetection, FindsPicturesAmongCodeCompressedDataTextTablesAndFill)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::vector<synthetic::Planted> planted;
        const synthetic::Bytes dump = synthetic::MakeDump(220000, 1, planted, seed);
        const std::vector<DetectedPicture> results = DetectPictures(dump, 0);
        // Some false results are allowed: a picture passes if it overlaps any of the first one and
        // a half times as many results as there are planted pictures, 15 for 10.
        const std::size_t top = planted.size() * 3 / 2;
        for (const synthetic::Planted& p : planted) {
            if (p.bytes < 100)
                continue; // an icon of 24 x 24 pixels (72 bytes) is too small to tell from data
            const DetectedPicture* r = ResultOn(results, p, top);
            ASSERT_NE(r, nullptr) << "seed " << seed << " picture at " << p.offset;
            EXPECT_EQ(r->width, p.layout.width) << "seed " << seed << " picture at " << p.offset;
            // Mode 1 is one bit a pixel; modes 2 and 3 share the layout of two.
            const std::optional<PixelFormat> format = FindPixelFormat(r->format);
            ASSERT_TRUE(format.has_value()) << r->format;
            // The format name must be known to FindPixelFormat, and only its bits per pixel are
            // compared, 1 for mode 1 and 2 for any other.
            EXPECT_EQ(format->bitsPerPixel, p.layout.colorMode == 1 ? 1 : 2)
                << "seed " << seed << " picture at " << p.offset << " read as " << r->format;
            // The offset may miss the planted start by less than half the picture's bytes.
            EXPECT_LT(std::abs(r->offset - p.offset), p.bytes / 2) << "seed " << seed << " picture at " << p.offset;
            EXPECT_GT(r->score, 0.3);
            EXPECT_LE(r->score, 1.0);
        }
    }
}

TEST(PictureDetection, FindsNothingInDataWithoutPictures)
{
    std::mt19937 rng(9);
    for (int kind = 0; kind < 4; ++kind) {
        synthetic::Bytes data;
        switch (kind) {
        case 0: synthetic::AppendCode(data, 65536, rng); break;
        case 1: synthetic::AppendRandom(data, 65536, rng); break;
        case 2: synthetic::AppendText(data, 65536, rng); break;
        default: synthetic::AppendFill(data, 65536, 0xFF); break;
        }
        const std::vector<DetectedPicture> results = DetectPictures(data, 0);
        // An empty list and a best score under 0.5 both count as finding nothing.
        EXPECT_TRUE(results.empty() || results.front().score < 0.5) << "kind " << kind;
    }
}

TEST(PictureDetection, OffsetsCountFromTheBaseAndReadingInBlocksFindsTheSame)
{
    std::vector<synthetic::Planted> planted;
    const synthetic::Bytes dump = synthetic::MakeDump(100000, 1, planted, 4);
    const std::vector<DetectedPicture> whole = DetectPictures(dump, 0x1000);
    ASSERT_FALSE(whole.empty());
    std::int64_t told = 0;
    const std::vector<DetectedPicture> read = DetectPicturesIn(
        0x1000, 0x1000 + static_cast<std::int64_t>(dump.size()), 1000,
        [&](std::int64_t position, std::span<std::uint8_t> out) {
            // The reader is given absolute positions, so it subtracts the base to index the dump.
            std::copy_n(dump.begin() + (position - 0x1000), out.size(), out.begin());
        },
        [&](std::int64_t done) { told = done; });
    // The last progress report must cover the whole dump.
    EXPECT_EQ(told, static_cast<std::int64_t>(dump.size()));
    ASSERT_EQ(read.size(), whole.size());
    for (std::size_t k = 0; k < whole.size(); ++k) {
        EXPECT_EQ(read[k].offset, whole[k].offset);
        EXPECT_EQ(read[k].width, whole[k].width);
    }
    for (const synthetic::Planted& p : planted) {
        if (p.bytes >= 100) {
            // Planted offsets count from zero, so they are shifted by the base before matching
            // results that count from 0x1000.
            EXPECT_NE(ResultOn(whole, {p.offset + 0x1000, p.layout, p.bytes}, whole.size()), nullptr);
        }
    }
    // An empty progress callback is accepted, and with 3 as the third argument the call returns
    // exactly three results.
    EXPECT_EQ(DetectPicturesIn(0, static_cast<std::int64_t>(dump.size()), 3,
                               [&](std::int64_t position, std::span<std::uint8_t> out) {
                                   std::copy_n(dump.begin() + position, out.size(), out.begin());
                               },
                               {})
                  .size(),
              3u);
}
