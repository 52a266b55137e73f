/*
 * Checks that a text is well-formed UTF-8 byte by byte and converts any other text as Latin-1.
 * AsUtf8 therefore returns either the input unchanged or a Latin-1 reading of all of it.
 */
#include "platform/utf8_text.h"

namespace platform {

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned lowest_second = 0x80, highest_second = 0xBF;
        // C0 and C1 could only start overlong two-byte forms, and F5 to FF or a continuation byte
        // can never start a sequence, so all of these reach the final else.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lowest_second = 0xA0;   // overlong
            if (c == 0xED) highest_second = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lowest_second = 0x90;   // overlong
            if (c == 0xF4) highest_second = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails.
        if (text.size() - i < length) return false;
        // Only the second byte has bounds that depend on the lead byte. E0 80 80 (U+0000
        // overlong), ED A0 80 (U+D800) and F4 90 80 80 (U+110000) all fail on it.
        auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < lowest_second || second > highest_second) return false;
        for (std::size_t k = 2; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (char byte : text) {
        auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            result.push_back(byte);
        } else {
            // Bytes 80 to FF become two bytes each: 0xE9 gives C3 A9.
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

std::string AsUtf8(std::string_view text) {
    // A single invalid byte sends the whole text through Latin1ToUtf8, so any valid multi-byte
    // sequences in it are converted as well.
    return IsValidUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}

}  // namespace platform
