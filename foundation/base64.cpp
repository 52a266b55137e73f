// Base64 encoder and tolerant decoder.
#include "foundation/base64.h"

#include <array>
#include <cstdint>

namespace foundation {
namespace {

// Position in this string is the 6-bit value, so "A" is 0 and "/" is 63.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time; bytes outside the alphabet map to -1, which the decoder uses to skip
// them.
constexpr std::array<std::int8_t, 256> MakeReverseTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kReverse = MakeReverseTable();

// Appends the bytes of a group of `count` sextets (2 to 4 give 1 to 3 bytes).
void FlushGroup(const std::array<std::uint32_t, 4>& sextets, int count, std::string& out) {
    // A single sextet holds only 6 bits, less than one byte, so it yields nothing.
    if (count < 2) return;
    // Slots not filled in the group are zero because the caller resets the array after each flush.
    const std::uint32_t bits = (sextets[0] << 18) | (sextets[1] << 12) | (sextets[2] << 6) | sextets[3];
    out.push_back(static_cast<char>((bits >> 16) & 0xFF));
    if (count >= 3) out.push_back(static_cast<char>((bits >> 8) & 0xFF));
    if (count >= 4) out.push_back(static_cast<char>(bits & 0xFF));
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Exact output size: every started group of 3 bytes becomes 4 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t bits = (static_cast<unsigned char>(bytes[i]) << 16) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                   static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(bits >> 18) & 0x3F]);
        out.push_back(kAlphabet[(bits >> 12) & 0x3F]);
        out.push_back(kAlphabet[(bits >> 6) & 0x3F]);
        out.push_back(kAlphabet[bits & 0x3F]);
    }
    // One or two bytes may be left. Example: "M" (0x4D) gives bits 0x4D0000, then "T" and "Q",
    // then "==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t bits = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(kAlphabet[(bits >> 18) & 0x3F]);
        out.push_back(kAlphabet[(bits >> 12) & 0x3F]);
        out.push_back(rest == 2 ? kAlphabet[(bits >> 6) & 0x3F] : '=');
        out.push_back('=');
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    // Upper bound for input without skipped characters, plus room for the last short group.
    out.reserve(text.size() / 4 * 3 + 3);
    std::array<std::uint32_t, 4> sextets{};
    int count = 0;
    for (const char c : text) {
        // Checked before the table lookup, because "=" is not in the alphabet and would otherwise
        // be skipped like junk.
        if (c == '=') {
            // Padding closes the group in hand; further "=" of the same padding find nothing to close.
            FlushGroup(sextets, count, out);
            sextets = {};
            count = 0;
            continue;
        }
        const std::int8_t value = kReverse[static_cast<unsigned char>(c)];
        if (value < 0) continue;  // CR, LF, blanks and anything else outside the alphabet
        sextets[count++] = static_cast<std::uint32_t>(value);
        if (count == 4) {
            FlushGroup(sextets, count, out);
            sextets = {};
            count = 0;
        }
    }
    // Input that ends without padding still gives its last 1 or 2 bytes from 2 or 3 characters.
    FlushGroup(sextets, count, out);
    return out;
}

}  // namespace foundation
