/*
 * Implements Blowfish over the tables in blowfish_tables.h, with files stored as little-endian
 * block halves. BlowfishSetKey loads the initial tables and mixes in the key. It then replaces
 * every P entry and every S entry with repeated encryptions, so a context must be keyed before any
 * block call. The buffer functions pad the input with zero bytes to whole 8-byte blocks. They
 * convert each block to two words, run the block cipher in place, and write the words back in the
 * same byte order.
 */
#include "foundation/blowfish.h"

#include "foundation/blowfish_tables.h"

namespace foundation {
namespace {

// The round function: the four bytes of x, high byte first, index the four S-boxes, combined as
// ((S0+S1)^S2)+S3 with 32-bit wraparound.
std::uint32_t F(const BlowfishContext& context, std::uint32_t x) {
    const auto& s = context.s;
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

std::uint32_t LoadLittleEndian(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void StoreLittleEndian(std::uint32_t word, char* bytes) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

template <typename BlockOperation>
std::string ApplyToBlocks(std::string_view input, BlockOperation operation) {
    std::string out(input);
    // Zero padding to a multiple of 8. Example: 13 input bytes become 16, and the result keeps all
    // 16.
    out.resize((input.size() + 7) / 8 * 8, '\0');
    for (std::size_t offset = 0; offset < out.size(); offset += 8) {
        auto* block = reinterpret_cast<unsigned char*>(out.data() + offset);
        std::uint32_t left = LoadLittleEndian(block);
        std::uint32_t right = LoadLittleEndian(block + 4);
        operation(left, right);
        // Written back in the same little-endian order they were read in, so decryption reads the
        // same words encryption wrote.
        StoreLittleEndian(left, out.data() + offset);
        StoreLittleEndian(right, out.data() + offset + 4);
    }
    return out;
}

}  // namespace

void BlowfishSetKey(BlowfishContext& context, std::string_view key) {
    context.p = kBlowfishInitialP;
    context.s = kBlowfishInitialS;
    // Key bytes past the 56th are ignored.
    if (key.size() > 56) key = key.substr(0, 56);
    if (!key.empty()) {
        std::size_t position = 0;
        for (auto& word : context.p) {
            std::uint32_t data = 0;
            for (int i = 0; i < 4; ++i) {
                // Key bytes go into each word high byte first and wrap around the key. Example: a
                // 3-byte key "abc" gives words from "abca", "bcab", "cabc", and so on.
                data = (data << 8) | static_cast<unsigned char>(key[position]);
                position = (position + 1) % key.size();
            }
            word ^= data;
        }
    }
    // Starts from an all-zero block. Each encryption uses the tables as updated so far, so the
    // replacement order cannot change without changing every key schedule.
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::size_t i = 0; i < context.p.size(); i += 2) {
        BlowfishEncryptBlock(context, left, right);
        context.p[i] = left;
        context.p[i + 1] = right;
    }
    // The S-boxes continue from the last P output and are filled pairwise, box by box, in index
    // order.
    for (auto& box : context.s) {
        for (std::size_t i = 0; i < box.size(); i += 2) {
            BlowfishEncryptBlock(context, left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

void BlowfishEncryptBlock(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left;
    std::uint32_t r = right;
    // Two rounds per pass, using P[0] to P[15]. P[16] and P[17] whiten the output after the
    // rounds.
    for (int round = 0; round < 16; round += 2) {
        l ^= context.p[round];
        r ^= F(context, l);
        r ^= context.p[round + 1];
        l ^= F(context, r);
    }
    l ^= context.p[16];
    r ^= context.p[17];
    // The halves come out swapped, which undoes the swap of the last round.
    left = r;
    right = l;
}

void BlowfishDecryptBlock(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right) {
    std::uint32_t l = left;
    std::uint32_t r = right;
    // The rounds of encryption run backwards, using P[17] down to P[2], then P[1] and P[0] at the
    // end.
    for (int round = 17; round > 1; round -= 2) {
        l ^= context.p[round];
        r ^= F(context, l);
        r ^= context.p[round - 1];
        l ^= F(context, r);
    }
    l ^= context.p[1];
    r ^= context.p[0];
    left = r;
    right = l;
}

// ECB: each block is enciphered on its own, so equal 8-byte plaintext blocks give equal output
// blocks.
std::string BlowfishEncryptBuffer(const BlowfishContext& context, std::string_view input) {
    return ApplyToBlocks(input, [&](std::uint32_t& l, std::uint32_t& r) { BlowfishEncryptBlock(context, l, r); });
}

// The result keeps the zero padding. The caller must know the true length of the plaintext.
std::string BlowfishDecryptBuffer(const BlowfishContext& context, std::string_view input) {
    return ApplyToBlocks(input, [&](std::uint32_t& l, std::uint32_t& r) { BlowfishDecryptBlock(context, l, r); });
}

}  // namespace foundation
