#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Bytes of repeatable noise: any picture, in any mode.
inline std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}
