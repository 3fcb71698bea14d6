#include "explorer/DumpReader.h"

#include "platform/Error.h"
#include "support/ErrorOf.h"
#include "support/RandomBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace bitloom;

TEST(DumpReader, ReadsWhatIsThereAndNothingPastTheEnd)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = RandomBytes(100, 1);
    WriteBytes(dir / "dump.bin", bytes);
    const DumpReader reader(dir / "dump.bin");
    EXPECT_EQ(reader.Size(), 100);
    struct Case {
        std::int64_t at;
        std::size_t want;
        std::size_t got;
    };
    const Case cases[] = {{0, 10, 10}, {95, 10, 5}, {100, 4, 0}, {1000, 4, 0}, {-1, 4, 0}, {99, 1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(c.want, 0xAB);
        EXPECT_EQ(reader.Read(c.at, out), c.got) << c.at;
        for (std::size_t i = 0; i < c.want; ++i)
            EXPECT_EQ(out[i], i < c.got ? bytes[static_cast<std::size_t>(c.at) + i] : 0xAB) << c.at << "+" << i;
    }
}

TEST(DumpReader, OpeningRefusesWhatIsNoDumpWithTheUsersText)
{
    TempDir dir;
    EXPECT_EQ(ErrorOf([&] { DumpReader reader(dir / "missing.bin"); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { DumpReader reader(dir.Path()); }), "File access denied");
}

TEST(DumpReader, RefreshTellsAGrownShrunkVanishedAndReplacedDump)
{
    TempDir dir;
    const auto path = dir / "dump.bin";
    WriteBytes(path, RandomBytes(100, 1));
    DumpReader reader(path);
    EXPECT_EQ(reader.Refresh(), DumpChange::none);

    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "more";
    }
    EXPECT_EQ(reader.Refresh(), DumpChange::grew);
    EXPECT_EQ(reader.Size(), 104);

    std::filesystem::resize_file(path, 50);
    // Before a refresh a read meets the new end and gets what is still there.
    std::vector<std::uint8_t> out(20);
    EXPECT_EQ(reader.Read(40, out), 10u);
    EXPECT_EQ(reader.Read(60, out), 0u);
    EXPECT_EQ(reader.Refresh(), DumpChange::shrank); // still told, though a read measured it first
    EXPECT_EQ(reader.Size(), 50);
    std::filesystem::resize_file(path, 30);
    EXPECT_EQ(reader.Refresh(), DumpChange::shrank);
    EXPECT_EQ(reader.Size(), 30);

#ifdef _WIN32
    // Wine refuses to rename over a file that is open, deletion shared or not,
    // and keeps a removed one's name until its last handle closes.
    GTEST_SKIP() << "replacing or removing a file held open is not seen under Wine";
#endif
    // Another file saved over it: read from then on.
    const std::vector<std::uint8_t> other = RandomBytes(70, 2);
    WriteBytes(dir / "new.bin", other);
    std::filesystem::rename(dir / "new.bin", path);
    EXPECT_EQ(reader.Refresh(), DumpChange::replaced);
    EXPECT_EQ(reader.Size(), 70);
    std::vector<std::uint8_t> first(4);
    EXPECT_EQ(reader.Read(0, first), 4u);
    EXPECT_EQ(first, std::vector<std::uint8_t>(other.begin(), other.begin() + 4));

    std::filesystem::remove(path);
    EXPECT_EQ(reader.Refresh(), DumpChange::vanished);
    EXPECT_EQ(reader.Size(), 0);
    EXPECT_EQ(reader.Read(0, first), 0u);
    EXPECT_EQ(reader.Refresh(), DumpChange::none);

    // Back again: a new file to read.
    WriteBytes(path, RandomBytes(10, 3));
    EXPECT_EQ(reader.Refresh(), DumpChange::replaced);
    EXPECT_EQ(reader.Size(), 10);
}

TEST(DumpReader, TellsTheHolesOfASparseDump)
{
    TempDir dir;
    const auto path = dir / "sparse.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << "head";
    }
    const std::int64_t size = 64LL * 1024 * 1024;
    std::filesystem::resize_file(path, size);
    const DumpReader reader(path);
    const auto ranges = reader.DataRanges(0, size);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().first, 0);
    // Where the file system tells holes apart, the rest is one: far less than
    // the whole is data. Elsewhere the whole range is.
    if (ranges.size() == 1 && ranges.front().second == size)
        GTEST_SKIP() << "this file system does not tell holes apart";
    EXPECT_LT(ranges.back().second, size);
}
