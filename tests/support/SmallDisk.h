#pragma once

#include "support/TempDir.h"

#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <cstdint>
#include <string>

#ifndef _WIN32
// A tmpfs of the given size mounted on a fresh folder, so a test can fill a disk
// for real. Mounting needs root; where it is refused, Mounted() is false and the
// test says so and skips.
class SmallDisk final {
public:
    explicit SmallDisk(std::uint64_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return dir_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

    static constexpr const char* SkipReason = "mounting a small tmpfs was refused (the test needs root)";

private:
    TempDir dir_;
    bool mounted_ = false;
};
#endif
