// Record keys and the files they name: every key that would leave its folder names nothing, so it can
// be neither read nor written.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/form_dbase.h"
#include "foundation/record_paths.h"
#include "tests/foundation/program_folder_fixture.h"

using namespace foundation;

namespace {

// The form is what comes before the first backslash and the id is all that follows, further
// backslashes included; without a backslash the call returns false and the id is emptied.
TEST(RecordKey, SplitsAtTheFirstBackslash) {
    struct Case {
        const char* key;
        bool split;
        const char* form;
        const char* id;
    };
    const Case cases[] = {
        {"Loan\\17", true, "Loan", "17"},
        {"\\17", true, "", "17"},
        {"17", false, "", ""},
        {"a\\b\\c", true, "a", "b\\c"},
        {"..\\17", true, "..", "17"},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The id starts non-empty so each case shows that it is replaced, not appended to.
        std::string form, id = "old";
        EXPECT_EQ(SplitRecordKey(c.key, form, id), c.split);
        EXPECT_EQ(form, c.form);
        EXPECT_EQ(id, c.id);
    }
    std::string form = "pre", id;
    SplitRecordKey("Loan\\1", form, id);
    EXPECT_EQ(form, "preLoan");  // appended: callers pass an empty form
}

TEST(RecordKey, PathsOnlyForDecimalIdsAndPlainFormNames) {
    struct Case {
        const char* key;
        std::optional<std::string> path;
    };
    // A key with an empty form names data/New-Apps/<id>.txt and any other
    // data/<form>/<id>/app.txt; spaces are allowed in the form, but a form starting with a dot or
    // holding a slash or line end, a second backslash, and an id that is empty or not all digits
    // give no path.
    const Case cases[] = {
        {"Loan\\17", "data/Loan/17/app.txt"},
        {"\\17", "data/New-Apps/17.txt"},
        {"Visa Application\\3", "data/Visa Application/3/app.txt"},
        {"17", std::nullopt},
        {"a\\b\\c", std::nullopt},
        {"..\\17", std::nullopt},
        {".hidden\\17", std::nullopt},
        {"Loan\\..", std::nullopt},
        {"Lo/an\\17", std::nullopt},
        {"Loan\\17/..", std::nullopt},
        {"Loan\\", std::nullopt},
        {"\\", std::nullopt},
        {"Lo\nan\\17", std::nullopt},
        {"Loan\\-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RecordFilePath(c.key), c.path);
    }
    EXPECT_EQ(RecordLockPath("17"), "locks/17.txt");
    EXPECT_EQ(AttachmentFilePath("17"), "attachments/17.att");
    // Lock and attachment paths follow the same digit rule for the id.
    EXPECT_EQ(RecordLockPath("../x"), std::nullopt);
    EXPECT_EQ(AttachmentFilePath(""), std::nullopt);
}

class UnsafeKeyTest : public test_support::ProgramFolderTest {};

TEST_F(UnsafeKeyTest, ReadsNothingAndWritesNothing) {
    Put("data/secret.txt", "S");
    Put("data/Loan/app.txt", "L");
    CFormDBase store;
    // For each key, a read finds nothing, a write fails and a delete returns nonzero, while the
    // planted files stay and no folder is created.
    for (const char* key : {"..\\17", "Loan\\..", "Lo/an\\17", "17", "a\\b\\c", "data\\..\\..\\x"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.ReadRecord(key).has_value());
        EXPECT_FALSE(store.TextStore().WriteRecordFile(key, "T"));
        EXPECT_NE(store.TextStore().DeleteRecord(key), 0);
    }
    EXPECT_EQ(Read("data/secret.txt"), "S");
    EXPECT_EQ(Read("data/Loan/app.txt"), "L");
    EXPECT_FALSE(Exists("17"));
    EXPECT_FALSE(Exists("data/Lo"));
    EXPECT_FALSE(Exists("data/a"));
}

}  // namespace
