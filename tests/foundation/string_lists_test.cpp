// String arrays and the archived string list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/string_lists.h"

using namespace foundation;

namespace {

using Strings = std::vector<std::string>;

// With sorting on, AddString inserts at the sorted place and returns that index. Without it, the
// string is appended, and its index is the old size.
TEST(CExtStringArray, AddStringKeepsASortedArraySorted) {
    CExtStringArray sorted(true);
    sorted.assign({"b", "d"});
    EXPECT_EQ(sorted.AddString("c"), 1);
    EXPECT_EQ(static_cast<const Strings&>(sorted), (Strings{"b", "c", "d"}));

    CExtStringArray unsorted;
    unsorted.assign({"b", "d"});
    EXPECT_EQ(unsorted.AddString("c"), 2);
    EXPECT_EQ(static_cast<const Strings&>(unsorted), (Strings{"b", "d", "c"}));

    CExtStringArray names(true);
    // Order ignores case and is stable, so "Alpha" stays before "alpha". "zulu" lands at index 6
    // and the empty string at 0.
    for (const char* name : {"delta", "Alpha", "charlie", "BRAVO", "alpha", "Echo"}) names.AddString(name);
    // Equal names keep their order of arrival; duplicates are allowed.
    EXPECT_EQ(static_cast<const Strings&>(names), (Strings{"Alpha", "alpha", "BRAVO", "charlie", "delta", "Echo"}));
    EXPECT_EQ(names.AddString("zulu"), 6);
    EXPECT_EQ(names.AddString(""), 0);
}

TEST(CExtStringArray, FindMergeAndRemoveIgnoreCase) {
    CExtStringArray array(true);
    for (const char* s : {"Ann", "bob"}) array.AddString(s);
    // Only whole strings match, ignoring case; a prefix such as "bo" is no match.
    EXPECT_EQ(array.FindNoCase("BOB"), 1);
    EXPECT_EQ(array.FindNoCase("bo"), -1);

    // Only strings absent regardless of case are added, each once even if repeated, and sorted
    // order is kept. "ANN" and "Bob" are dropped; "abe" and one "cid" go in.
    array.MergeUnique(Strings{"ANN", "cid", "Bob", "abe", "cid"});
    EXPECT_EQ(static_cast<const Strings&>(array), (Strings{"abe", "Ann", "bob", "cid"}));

    array.push_back("ann");
    // Each listed string removes one case-insensitive match, the first. "ANN" takes "Ann" and
    // leaves the pushed "ann", and "zed" matches nothing.
    array.RemoveStrings(Strings{"ANN", "zed", "CID"});
    EXPECT_EQ(static_cast<const Strings&>(array), (Strings{"abe", "bob", "ann"}));

    array.MergeUnique(array);  // merging an array into itself adds nothing
    EXPECT_EQ(array.size(), 3u);
    array.RemoveStrings(array);
    EXPECT_TRUE(array.empty());
}

TEST(AddStringIfAbsent, RefusesEmptyAndCaseDuplicates) {
    Strings array{"abc"};
    // Returns -1 for the empty string or a case-insensitive duplicate, otherwise the new index.
    EXPECT_EQ(AddStringIfAbsent(array, "ABC"), -1);
    EXPECT_EQ(AddStringIfAbsent(array, ""), -1);
    EXPECT_EQ(AddStringIfAbsent(array, "abd"), 1);
    EXPECT_EQ(AddStringIfAbsent(array, "\xC3\x89t\xC3\xA9"), 2);
    EXPECT_EQ(AddStringIfAbsent(array, "\xC3\xA9t\xC3\xA9"), 3);  // bytes past ASCII compare exactly

    CStringArrayNoDups pages;
    EXPECT_EQ(pages.AddStringIfAbsent("rates.htm"), 0);
    EXPECT_EQ(pages.AddStringIfAbsent("RATES.HTM"), -1);
    EXPECT_EQ(pages.AddStringIfAbsent("cds.htm"), 1);
    EXPECT_EQ(pages.Strings(), (Strings{"rates.htm", "cds.htm"}));
}

// Writes two uppercase hex digits per byte, separated by spaces, so archive bytes compare as text.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(CStrList, LengthPrefixesAndRoundTrip) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    // Lengths below 255 take one byte. Up to 65533, an FF mark is followed by a 16-bit
    // little-endian length, so 300 = 0x012C gives "2C 01". From 65534, three FF bytes are followed
    // by a 32-bit length, so 70000 = 0x11170 gives "70 11 01 00". Every archive starts with a
    // 4-byte little-endian count.
    const std::vector<Case> cases = {
        {3, "03"},
        {254, "FE"},
        {255, "FF FF 00"},
        {300, "FF 2C 01"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const auto& c : cases) {
        CStrList list;
        list.push_back(std::string(c.length, 's'));
        std::string archive;
        list.Store(archive);
        // Each byte takes three hex characters, minus one final space. So "FF FF 00", 8
        // characters, is (8+1)/3 = 3 bytes.
        const std::size_t prefix_size = (c.prefix.size() + 1) / 3;
        ASSERT_EQ(archive.size(), 4 + prefix_size + c.length);
        EXPECT_EQ(Hex(archive.substr(0, 4)), "01 00 00 00");
        EXPECT_EQ(Hex(archive.substr(4, prefix_size)), c.prefix) << c.length;
    }

    CStrList all;
    for (const auto& c : cases) all.push_back(std::string(c.length, static_cast<char>('a' + c.length % 26)));
    all.push_back("");
    all.push_back(std::string("bin\0\xFF", 5));
    // Four leading bytes make Load start mid-archive at position 4. The list also holds an empty
    // string and bytes with NUL and 0xFF.
    std::string archive = "head";
    all.Store(archive);
    std::size_t position = 4;
    CStrList loaded;
    loaded.push_back("kept");
    ASSERT_TRUE(loaded.Load(archive, position));
    EXPECT_EQ(position, archive.size());
    ASSERT_EQ(loaded.size(), all.size() + 1);
    EXPECT_EQ(loaded.front(), "kept");  // loading appends
    loaded.pop_front();
    EXPECT_TRUE(loaded == all);
}

TEST(CStrList, DamagedArchiveLoadsNothing) {
    CStrList list;
    list.push_back("alpha");
    list.push_back(std::string(300, 'b'));
    list.push_back(std::string(70000, 'c'));
    std::string archive;
    list.Store(archive);

    // Every cut short of the whole archive fails, reads only inside what it has, and leaves the list alone.
    for (std::size_t length = 0; length < archive.size(); length += (length < 400 ? 1 : 997)) {
        // Lengths step by 1 up to 400, covering the count, the short strings and the 300-byte
        // length form, then by 997 through the long string.
        const std::string truncated = archive.substr(0, length);
        CStrList target;
        target.push_back("old");
        std::size_t position = 0;
        EXPECT_FALSE(target.Load(truncated, position)) << length;
        // A failed load leaves the position where it was.
        EXPECT_EQ(position, 0u);
        ASSERT_EQ(target.size(), 1u);
    }
    const std::vector<std::string> damaged = {
        std::string("\xFF\xFF\xFF\xFF", 4),              // a count far beyond the bytes
        std::string("\x01\x00\x00\x00\xFF\xFE\xFF", 7),  // a 16-bit length this format never writes
        std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 11),
    };
    // The second entry's 16-bit length FFFE is 65534, a length Store writes in the 32-bit form.
    // The third claims a 32-bit length of FFFFFFFF with no bytes behind it.
    for (const auto& bytes : damaged) {
        CStrList target;
        std::size_t position = 0;
        EXPECT_FALSE(target.Load(bytes, position));
        EXPECT_TRUE(target.empty());
    }
    CStrList empty;
    std::size_t position = 3;
    EXPECT_FALSE(empty.Load("ab", position));  // position past the end
    empty.RemoveAll();
    std::string none;
    empty.Store(none);
    // An empty list still stores its four-byte zero count.
    EXPECT_EQ(Hex(none), "00 00 00 00");
}

}  // namespace
