// String arrays and the archived string list.
#include "foundation/string_lists.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/ascii_case.h"

namespace foundation {

// -1 covers both the empty and the duplicate case: ["Loan"] plus "LOAN" gives -1, while "Fees"
// gives 1.
int AddStringIfAbsent(std::vector<std::string>& array, std::string_view text) {
    if (text.empty()) return -1;
    for (const std::string& s : array) {
        if (platform::EqualsNoCase(s, text)) return -1;
    }
    array.emplace_back(text);
    return static_cast<int>(array.size() - 1);
}

int CExtStringArray::FindNoCase(std::string_view text) const {
    for (std::size_t i = 0; i < size(); ++i) {
        if (platform::EqualsNoCase((*this)[i], text)) return static_cast<int>(i);
    }
    return -1;
}

int CExtStringArray::AddString(std::string_view text) {
    // Equal elements stay before the new one. ["a","B","c"] plus "b" compares 0 with "B" and is
    // inserted at index 2, before "c".
    if (sorted_) {
        const auto greater =
            std::find_if(begin(), end(), [&](const std::string& s) { return platform::CompareNoCase(s, text) > 0; });
        const auto index = greater - begin();
        insert(greater, std::string(text));
        return static_cast<int>(index);
    }
    emplace_back(text);
    return static_cast<int>(size() - 1);
}

void CExtStringArray::MergeUnique(const std::vector<std::string>& other) {
    // Copy first: other may be this array.
    const std::vector<std::string> incoming = other;
    // Each string is looked up against the array as it grows, so of two case-variants in `other`
    // only the first is added.
    for (const std::string& s : incoming) {
        if (FindNoCase(s) < 0) AddString(s);
    }
}

void CExtStringArray::RemoveStrings(const std::vector<std::string>& other) {
    // Copied because `other` may be this array, and erasing would shift it in mid-loop.
    const std::vector<std::string> outgoing = other;
    for (const std::string& s : outgoing) {
        const int index = FindNoCase(s);
        // Only the first match goes, so a string listed twice in `other` removes two elements.
        if (index >= 0) erase(begin() + index);
    }
}

namespace {

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    // Low byte first: 300 in two bytes is 0x2C, 0x01.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads `bytes` little-endian bytes at position, never past the end.
std::optional<std::uint32_t> GetLittleEndian(std::string_view in, std::size_t& position, int bytes) {
    // The bounds are checked as two subtractions, so position plus bytes can never overflow.
    if (in.size() < position || in.size() - position < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[position + i])) << (8 * i);
    }
    position += static_cast<std::size_t>(bytes);
    return value;
}

std::optional<std::uint32_t> GetLength(std::string_view in, std::size_t& position) {
    const auto first = GetLittleEndian(in, position, 1);
    // A first byte below 0xFF is the length itself. 0xFF means a 16-bit length follows.
    if (!first || *first < 0xFF) return first;
    const auto second = GetLittleEndian(in, position, 2);
    if (!second || *second < 0xFFFE) return second;
    // 0xFFFF means a 32-bit length follows; 0xFFFE is refused.
    if (*second == 0xFFFE) return std::nullopt;  // never written by Store
    return GetLittleEndian(in, position, 4);
}

}  // namespace

void CStrList::Store(std::string& archive) const {
    // A list whose count does not fit in 32 bits writes nothing at all.
    if (size() > std::numeric_limits<std::uint32_t>::max()) return;
    PutLittleEndian(archive, size(), 4);
    for (const std::string& s : *this) {
        // Length 300 is written as FF 2C 01. Length 70000 is written as FF FF FF, then 70 11 01
        // 00.
        if (s.size() < 0xFF) {
            PutLittleEndian(archive, s.size(), 1);
        } else if (s.size() < 0xFFFE) {
            PutLittleEndian(archive, 0xFF, 1);
            PutLittleEndian(archive, s.size(), 2);
        } else {
            PutLittleEndian(archive, 0xFF, 1);
            PutLittleEndian(archive, 0xFFFF, 2);
            PutLittleEndian(archive, s.size(), 4);
        }
        archive += s;
    }
}

bool CStrList::Load(std::string_view archive, std::size_t& position) {
    // Reading goes through a local cursor, so `position` moves only on success.
    std::size_t at = position;
    const auto count = GetLittleEndian(archive, at, 4);
    // Every string takes at least its length byte, so a count beyond the bytes left is damage.
    if (!count || *count > archive.size() - at) return false;
    // Strings are gathered in a separate list, so a failure part-way leaves this list unchanged.
    std::list<std::string> loaded;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto length = GetLength(archive, at);
        if (!length || *length > archive.size() - at) return false;
        loaded.emplace_back(archive.substr(at, *length));
        at += *length;
    }
    // splice moves the loaded nodes to the end without copying the strings.
    splice(end(), loaded);
    position = at;
    return true;
}

}  // namespace foundation
