// Form groups and "formgrps.txt".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/form_groups.h"

using namespace foundation;

namespace {

using Strings = std::vector<std::string>;
using Groups = std::vector<std::pair<std::string, Strings>>;

// Flattens the list into name and forms pairs so a whole load result can be compared in one
// assertion.
Groups GroupsOf(const CFormGroupList& list) {
    Groups groups;
    for (const CFormGroup& group : list.Groups()) groups.emplace_back(group.name, group.forms);
    return groups;
}

TEST(CFormGroupList, ReadsTheFileLineByLine) {
    struct Case {
        std::string text;
        Groups groups;
        std::string saved;  // what Save writes back
    };
    // In each case the text is loaded, the groups are checked, and the text is then rebuilt. For
    // "L\tf\tF\t\r\n" the F is dropped as a case-insensitive repeat of f, the same rule AddForm
    // keeps. For the text holding a NUL, everything after the NUL is ignored. "G\t\tX" keeps an
    // empty form name in its place.
    const std::vector<Case> cases = {
        {"Loans\tEmplApp1\tContact\t\r\nEmpty\t\r\nG\t\tX\t\r\n",
         {{"Loans", {"EmplApp1", "Contact"}}, {"Empty", {}}, {"G", {"", "X"}}},
         "Loans\tEmplApp1\tContact\t\r\nEmpty\t\r\nG\t\tX\t\r\n"},
        // Forms of a repeated group name go to its first group.
        {"A\tx\t\r\nA\ty\t\r\n", {{"A", {"x", "y"}}, {"A", {}}}, "A\tx\ty\t\r\nA\t\r\n"},
        // Empty lines hold no group; the last line needs neither its TAB nor its line end.
        {"\r\n\r\nL\tf\t", {{"L", {"f"}}}, "L\tf\t\r\n"},
        {"L\tf\nM\tg", {{"L", {"f"}}, {"M", {"g"}}}, "L\tf\t\r\nM\tg\t\r\n"},
        {"L\tf\tF\t\r\n", {{"L", {"f"}}}, "L\tf\t\r\n"},
        {"", {}, ""},
        {std::string("L\tf\t\r\n\0M\t\r\n", 11), {{"L", {"f"}}}, "L\tf\t\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so groups from one case never reach the next.
        CFormGroupList list;
        list.LoadText(c.text);
        EXPECT_EQ(GroupsOf(list), c.groups) << c.text;
        EXPECT_EQ(list.BuildText(), c.saved) << c.text;
    }
}

TEST(CFormGroupList, QueriesIgnoreCaseAndRefuseNamesTheFileCannotHold) {
    CFormGroupList list;
    list.LoadText("Loans\tEmplApp1\tContact\t\r\nEmpty\t\r\n");
    EXPECT_TRUE(list.HasForm("loans", "CONTACT"));
    EXPECT_FALSE(list.HasForm("Empty", "Contact"));
    EXPECT_FALSE(list.HasForm("Nope", "Contact"));
    // AddForm refuses a form the group already holds, ignoring case, and refuses a group that does
    // not exist.
    EXPECT_FALSE(list.AddForm("Loans", "contact"));
    EXPECT_FALSE(list.AddForm("Nope", "x"));
    EXPECT_EQ(list.FindGroup("EMPTY"), 1);
    EXPECT_EQ(list.FindGroup("Nope"), -1);

    Strings forms = {"kept"};
    // GetGroupForms appends to the vector and matches the group name ignoring case. For an unknown
    // group it adds nothing, so the size stays 3.
    list.GetGroupForms("LOANS", forms);
    EXPECT_EQ(forms, (Strings{"kept", "EmplApp1", "Contact"}));
    list.GetGroupForms("Nope", forms);
    EXPECT_EQ(forms.size(), 3u);

    // TAB separates fields and a line break ends a group in the saved text, so names holding
    // either are refused.
    EXPECT_FALSE(list.AddGroup("a\tb"));
    EXPECT_FALSE(list.AddGroup("a\nb"));
    EXPECT_FALSE(list.AddForm("Loans", "x\r\ny"));
    EXPECT_FALSE(list.AddForm("Loans", "x\ty"));
    EXPECT_TRUE(list.AddGroup("Loans"));  // a repeated name is allowed
    EXPECT_TRUE(list.AddForm("Empty", "BusVisa"));

    // The rebuilt text shows no forms left under either "Loans" group, while Empty keeps the
    // BusVisa added above.
    list.ClearGroup("Loans");
    Strings names;
    list.GetGroupNames(names);
    EXPECT_EQ(names, (Strings{"Loans", "Empty", "Loans"}));
    EXPECT_EQ(list.BuildText(), "Loans\t\r\nEmpty\tBusVisa\t\r\nLoans\t\r\n");
}

}  // namespace
