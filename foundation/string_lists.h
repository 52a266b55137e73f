// The program's string lists: an array that may keep itself sorted, an array without case-duplicates and a
// list that can be archived.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Appends text unless it is empty or the array holds it already (ASCII case ignored). Its index, or -1.
int AddStringIfAbsent(std::vector<std::string>& array, std::string_view text);

// A string array with a sorted flag fixed when it is built. A sorted array keeps case-insensitive ascending
// order as long as it is filled only through AddString.
class CExtStringArray : public std::vector<std::string> {
public:
    explicit CExtStringArray(bool sorted = false) : sorted_(sorted) {}
    virtual ~CExtStringArray() = default;
    CExtStringArray(const CExtStringArray&) = default;
    CExtStringArray& operator=(const CExtStringArray&) = default;
    CExtStringArray(CExtStringArray&&) = default;
    CExtStringArray& operator=(CExtStringArray&&) = default;

    bool IsSorted() const { return sorted_; }

    // Index of the first element equal to text, ASCII case ignored; -1 when none.
    int FindNoCase(std::string_view text) const;

    // Sorted: inserted before the first element that is greater (case ignored), else appended. Unsorted:
    // appended. Duplicates are allowed. Returns the index.
    int AddString(std::string_view text);

    // Adds through AddString every string of other that FindNoCase does not find.
    void MergeUnique(const std::vector<std::string>& other);

    // For every string of other, removes the first element equal to it (case ignored).
    void RemoveStrings(const std::vector<std::string>& other);

private:
    bool sorted_;
};

// A string array that never holds an empty string or two strings that differ only in letter case: strings
// come in only through AddStringIfAbsent.
class CStringArrayNoDups {
public:
    int AddStringIfAbsent(std::string_view text) { return foundation::AddStringIfAbsent(strings_, text); }

    const std::vector<std::string>& Strings() const { return strings_; }
    std::size_t size() const { return strings_.size(); }
    bool empty() const { return strings_.empty(); }
    const std::string& operator[](std::size_t index) const { return strings_[index]; }
    std::vector<std::string>::const_iterator begin() const { return strings_.begin(); }
    std::vector<std::string>::const_iterator end() const { return strings_.end(); }
    void RemoveAll() { strings_.clear(); }

private:
    std::vector<std::string> strings_;
};

// A list of strings that stores to and loads from a little-endian archive: a 32-bit count, then per string its
// length (one byte below 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit length)
// and its bytes without terminator.
class CStrList : public std::list<std::string> {
public:
    void RemoveAll() { clear(); }

    // Appends the archive of the whole list, head to tail.
    void Store(std::string& archive) const;

    // Reads one archived list at position and appends its strings to the end of this list, moving position
    // past it. A damaged or truncated archive changes nothing, position included, and gives false.
    bool Load(std::string_view archive, std::size_t& position);
};

}  // namespace foundation
