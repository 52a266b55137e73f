// HTML escaping of filled values and decoding of values read back.
#include "foundation/html_escape.h"

#include <cstdint>

namespace foundation {

namespace {

// Encodes the code point as UTF-8 in one to four bytes; for example, 0xE9 gives C3 A9.
// DecodeNumeric passes only values up to 0x10FFFF and no surrogates.
void AppendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Gives -1 for any character that is not a digit of the base; letters count only in base 16.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character of the numeric reference body after "&#" (such as "65" or "x41"); false when it names none.
bool DecodeNumeric(std::string_view body, std::string& out) {
    int base = 10;
    if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    // At most 8 digits keeps the code within 32 bits: "FFFFFFFF" still fits, and 8 decimal digits
    // stay below 100000000.
    if (body.empty() || body.size() > 8) return false;
    std::uint32_t code = 0;
    for (const char c : body) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return false;
        code = code * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    // Zero, a surrogate or a value beyond U+10FFFF is refused. The caller then copies the
    // reference as written.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    AppendUtf8(code, out);
    return true;
}

// Longest reference body we look at ("#x10FFFF" and the named ones are shorter).
constexpr std::size_t kMaxReferenceLength = 10;

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    // The input size is only a starting capacity; each escaped byte grows the output by up to five
    // bytes.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DecodeHtml(std::string_view text) {
    struct Named {
        std::string_view name, text;
    };
    // The nbsp entry decodes to the two UTF-8 bytes of U+00A0, not to a plain space.
    static constexpr Named kNamed[] = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                       {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t semicolon = text.find(';', i + 1);
        // The body may be at most 10 bytes long, so a stray "&" far from a later ";" does not
        // consume text. For "&amp;" at i = 0, the semicolon is at 4 and the body is "amp", 3
        // bytes.
        if (semicolon != std::string_view::npos && semicolon - i - 1 <= kMaxReferenceLength) {
            const std::string_view body = text.substr(i + 1, semicolon - i - 1);
            bool decoded = false;
            if (!body.empty() && body[0] == '#') {
                decoded = DecodeNumeric(body.substr(1), out);
            } else {
                for (const auto& named : kNamed) {
                    if (body == named.name) {
                        out += named.text;
                        decoded = true;
                        break;
                    }
                }
            }
            if (decoded) {
                i = semicolon + 1;
                continue;
            }
        }
        // An "&" that starts no known reference is copied as it stands and scanning goes on from
        // the next byte, so "&&amp;" decodes to "&&".
        out += c;
        ++i;
    }
    return out;
}

}  // namespace foundation
