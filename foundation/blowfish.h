// The Blowfish block cipher (16 rounds) with the block layout of our enciphered settings files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

// The key schedule of one cipher use; a plain value, nothing to free.
struct BlowfishContext {
    std::array<std::uint32_t, 18> p{};
    std::array<std::array<std::uint32_t, 256>, 4> s{};
};

// The standard key schedule: key bytes taken cyclically into big-endian words (1 to 56 bytes are used).
void BlowfishSetKey(BlowfishContext& context, std::string_view key);

void BlowfishEncryptBlock(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right);
void BlowfishDecryptBlock(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right);

// ECB over 8-byte blocks, each read as two little-endian words (bytes 0-3 the left half): this order is
// part of the file format. The input is padded with zero bytes to whole blocks, so the result's length is
// the input's rounded up to a multiple of 8.
std::string BlowfishEncryptBuffer(const BlowfishContext& context, std::string_view input);
std::string BlowfishDecryptBuffer(const BlowfishContext& context, std::string_view input);

}  // namespace foundation
