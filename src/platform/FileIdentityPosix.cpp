#include "platform/FileIdentity.h"

#include <sys/stat.h>
#include <sys/statfs.h>

namespace bitloom {

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool IsPseudoFileSystem(const std::filesystem::path& folder)
{
    // The magic numbers of linux/magic.h, which not every system has.
    constexpr unsigned long Pseudo[] = {
        0x9fa0,     // proc
        0x62656572, // sysfs
        0x1cd1,     // devpts
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x73636673, // securityfs
        0x27e0eb,   // cgroup
        0x63677270, // cgroup2
        0xcafe4a11, // bpf
        0x6165676c, // pstore
        0x62656570, // configfs
        0x65735543, // fusectl
        0xde5e81e0, // efivarfs
        0x42494e4d, // binfmt_misc
    };
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    for (const unsigned long magic : Pseudo) {
        if (type == magic)
            return true;
    }
    return false;
}

} // namespace bitloom
