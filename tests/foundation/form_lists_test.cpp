// File New entries, open records, the request that opens one, and field names of a field text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/form_lists.h"
#include "foundation/html_field_list.h"

using namespace foundation;

namespace {

using Strings = std::vector<std::string>;

// Entries are kept sorted by form name, and each keeps its command id. Adding Contact, BusVisa and
// EmplApp1 in that order leaves BusVisa (52501), Contact (52500) and EmplApp1 (52502).
TEST(CHtmlFileNewList, KeepsNameOrderWithIdsAndCounters) {
    CHtmlFileNewList list;
    list.Add("Contact", 52500);
    list.Add("BusVisa", 52501);
    list.Add("EmplApp1", 52502);
    Strings names = {"stale"};
    // GetNames replaces what the vector held, so "stale" is gone. CHtmlFormList::GetNames below
    // appends instead.
    list.GetNames(names);
    EXPECT_EQ(names, (Strings{"BusVisa", "Contact", "EmplApp1"}));
    EXPECT_EQ(list.Entries()[0].command_id, 52501u);
    EXPECT_EQ(list.Entries()[1].command_id, 52500u);
    EXPECT_EQ(list.Entries()[2].command_id, 52502u);

    std::string title;
    // The title is "New " plus the form name plus the entry's counter, and the counter is then
    // raised: 0 gives "New Contact0", and the next call gives "New Contact1".
    EXPECT_TRUE(list.MakeNewTitle("Contact", title));
    EXPECT_EQ(title, "New Contact0");
    EXPECT_TRUE(list.MakeNewTitle("Contact", title));
    EXPECT_EQ(title, "New Contact1");
    // The counter moves with its entry when another form comes in before it.
    list.Add("Alpha", 52503);
    EXPECT_TRUE(list.MakeNewTitle("Contact", title));
    EXPECT_EQ(title, "New Contact2");

    // File New names are compared exactly; a miss changes no counter.
    EXPECT_FALSE(list.MakeNewTitle("contact", title));
    // A miss clears the title. The loop then shows only Contact's counter moved, to 3 after three
    // titles.
    EXPECT_EQ(title, "");
    for (const auto& entry : list.Entries()) EXPECT_EQ(entry.new_count, entry.form_name == "Contact" ? 3u : 0u);

    std::string name;
    EXPECT_TRUE(list.GetNameByCommandId(52501, name));
    EXPECT_EQ(name, "BusVisa");
    // An unknown command id returns false and clears the name.
    EXPECT_FALSE(list.GetNameByCommandId(52999, name));
    EXPECT_EQ(name, "");

    // Remove compares the name exactly, so "contact" misses.
    EXPECT_FALSE(list.Remove("contact"));
    EXPECT_TRUE(list.Remove("Contact"));
    list.GetNames(names);
    EXPECT_EQ(names, (Strings{"Alpha", "BusVisa", "EmplApp1"}));
    // After a removal, the remaining entries keep their command ids.
    EXPECT_TRUE(list.GetNameByCommandId(52502, name));
    EXPECT_EQ(name, "EmplApp1");
}

TEST(COpenHtmlFileList, ComparesTheKeyOfARequestExactly) {
    // The request is key, name field, page path, the flag as 0 or 1, form name and second name
    // field, each followed by a TAB, so even an empty last field leaves a trailing TAB.
    const std::string request =
        DocumentOpenRequest("Contact\\12", "Contact_Name", "srchtm\\Contact.htm", false, "Contact", "");
    EXPECT_EQ(request, "Contact\\12\tContact_Name\tsrchtm\\Contact.htm\t0\tContact\t\t");
    EXPECT_EQ(DocumentOpenRequest("", "Name", "srchtm\\A.htm", true, "A", "Company"),
              "\tName\tsrchtm\\A.htm\t1\tA\tCompany\t");

    COpenHtmlFileList open;
    open.Add("Contact\\12");
    // Contains accepts a whole request or a bare key and compares its key exactly. A different
    // case or a shorter key such as "Contact\\1" does not match, and an empty key never does.
    EXPECT_TRUE(open.Contains(request));
    EXPECT_TRUE(open.Contains("Contact\\12"));
    EXPECT_FALSE(open.Contains("contact\\12"));
    EXPECT_FALSE(open.Contains(""));
    EXPECT_FALSE(open.Contains("Contact\\1"));
    // Neither an empty key nor a request with an empty key is added, so the size stays 1.
    open.Add("");
    open.Add("\tName\tsrchtm\\A.htm\t1\tA\t\t");  // a new form has no key yet
    EXPECT_EQ(open.size(), 1u);
    EXPECT_FALSE(open.Remove("contact\\12"));
    // Remove also takes a whole request and removes the entry for its key.
    EXPECT_TRUE(open.Remove(request));
    EXPECT_EQ(open.size(), 0u);
}

// Unlike the File New list, names stay in the order they were added.
TEST(CHtmlFormList, AppendsItsNamesInOrder) {
    CHtmlFormList list;
    list.Add("Zeta");
    list.Add("Alpha");
    Strings names = {"kept"};
    list.GetNames(names);
    EXPECT_EQ(names, (Strings{"kept", "Zeta", "Alpha"}));
}

TEST(CHtmlFieldList, ReadsTheNameOfEveryFieldLine) {
    // GetNextFieldName gives each name as written before the first colon, with leading blanks
    // dropped and trailing ones kept: "  Phone : 1" gives "Phone ". Lines without a colon are
    // skipped.
    CHtmlFieldList fields("Name: Ann\r\n  Phone : 1\r\nno colon here\r\nEmail: a@b\r\n");
    std::string name;
    Strings read;
    while (fields.GetNextFieldName(name)) read.push_back(name);
    EXPECT_EQ(read, (Strings{"Name", "Phone ", "Email"}));
    // The end of the text clears the name and returns false, and it keeps returning false.
    EXPECT_EQ(name, "");
    EXPECT_FALSE(fields.GetNextFieldName(name));

    Strings names = {"kept"};
    // GetFieldNames appends after "kept" and trims both ends, so this time the name is "Phone".
    fields.GetFieldNames(names);
    EXPECT_EQ(names, (Strings{"kept", "Name", "Phone", "Email"}));

    // A value holding a colon is passed over with its line; a blank name is left out of the list.
    CHtmlFieldList tricky("Url: http://x\nTime: 10:30\n   : orphan\nLast: v");
    names.clear();
    tricky.GetFieldNames(names);
    EXPECT_EQ(names, (Strings{"Url", "Time", "Last"}));

    // A list built with no text has nothing to read and adds no names.
    CHtmlFieldList none;
    EXPECT_FALSE(none.HasFieldText());
    EXPECT_FALSE(none.GetNextFieldName(name));
    names.clear();
    none.GetFieldNames(names);
    EXPECT_TRUE(names.empty());
}

}  // namespace
