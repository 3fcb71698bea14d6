#pragma once

#include "platform/Utf8Path.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ =
            std::filesystem::temp_directory_path() / ("bitloom-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        // Read-only fixtures must not survive the test.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Names in the tests are UTF-8, as the core's are.
    std::filesystem::path operator/(const std::string& name) const { return path_ / bitloom::Utf8Path(name); }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Read and written in blocks, not byte by byte: the fault tests compare files
// of tens of MiB many times, which a byte loop makes minutes long under the
// sanitizers. A file that cannot be opened reads as empty.
template <typename Bytes>
Bytes ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    Bytes bytes;
    std::size_t size = 0;
    while (in) {
        bytes.resize(size + (1u << 20));
        in.read(reinterpret_cast<char*>(bytes.data() + size), 1 << 20);
        size += static_cast<std::size_t>(in.gcount());
    }
    bytes.resize(size);
    return bytes;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

// A file's bytes as a string, and a string written as a file's bytes, unchanged.
inline std::string FileText(const std::filesystem::path& path)
{
    return ReadWhole<std::string>(path);
}

inline void WriteRawText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The names in a folder, hidden ones included: what an operation left behind.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Bytes 0, 1, 2, ... wrapping at 256: every position tells its own offset.
inline std::vector<std::uint8_t> CountingBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}
