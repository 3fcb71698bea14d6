#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace detectbench {

// SHA-256 of a stream of bytes, so that the ground truth names the exact
// installed files a dump was built from: the packages change with updates.
class Sha256 final {
public:
    Sha256();
    void Add(std::span<const std::uint8_t> bytes);
    // The digest in lower-case hexadecimal, as sha256sum prints it. Ends the stream.
    std::string Hex();

private:
    void Block(const std::uint8_t* block);

    std::uint32_t state_[8];
    std::uint8_t pending_[64];
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

// The digest of a whole file; empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);

} // namespace detectbench
