// The record store facade: which store each call reaches, and the fall-back to the text store when the
// database cannot be connected.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/form_dbase.h"
#include "tests/foundation/program_folder_fixture.h"

using namespace foundation;

namespace {

// Fake database store that appends one line per call, holding the call's name and its arguments,
// to the caller's vector, so a test can check which calls reached the database and in what order.
// Connect returns the flag given at construction.
class RecordingSqlStore final : public SqlRecordStore {
public:
    explicit RecordingSqlStore(bool connects, std::vector<std::string>& calls) : connects_(connects), calls_(calls) {}
    bool Connect() override {
        calls_.push_back("Connect");
        return connects_;
    }
    std::optional<std::string> ReadRecord(std::string_view key) override {
        calls_.push_back("ReadRecord " + std::string(key));
        return "sql";
    }
    bool InsertRecord(std::string& key, std::string_view form, std::string_view text) override {
        calls_.push_back("InsertRecord " + std::string(form) + " " + std::string(text));
        // The key handed back is the form name plus "\\99", so "Loan" gives "Loan\\99"; this is
        // how a test sees the facade pass the store's key through.
        key = std::string(form) + "\\99";
        return true;
    }
    void BeginEnumeration(std::string_view form) override { calls_.push_back("Begin " + std::string(form)); }
    std::optional<std::string> NextRecord(std::string& key) override {
        calls_.push_back("Next");
        // A key is written but no text is returned, so a walk ends on its first step and the
        // facade's NextRecord gives false.
        key = "Loan\\99";
        return std::nullopt;
    }

private:
    bool connects_;
    std::vector<std::string>& calls_;
};

class FormDBaseTest : public test_support::ProgramFolderTest {
protected:
    // The fake store owned by CFormDBase holds a reference to this vector, so the vector must
    // outlive the store; it does, because fixture members outlive the test body's locals.
    std::vector<std::string> calls_;
};

TEST_F(FormDBaseTest, DatabaseModeReachesOnlyTheDatabaseStore) {
    CFormDBase store(std::make_unique<RecordingSqlStore>(true, calls_));
    ASSERT_TRUE(store.UseSqlStore(1));
    EXPECT_TRUE(store.IsSqlMode());
    std::string key;
    EXPECT_EQ(store.ReadRecord("Loan\\1"), "sql");
    EXPECT_TRUE(store.SaveNewRecord("Loan", "T", key));
    EXPECT_EQ(key, "Loan\\99");
    // In database mode the existing key "\\5" is ignored and a new record is inserted under "Visa"
    // with text "U", as the recorded "InsertRecord Visa U" shows.
    EXPECT_TRUE(store.FileRecordUnderForm(key, "U", "Visa", "\\5"));  // the existing key is not used
    EXPECT_EQ(key, "Visa\\99");
    store.BeginEnumeration(true, "Loan");  // the unfiled flag is not used
    EXPECT_FALSE(store.NextRecord(key));
    EXPECT_EQ(calls_, (std::vector<std::string>{"Connect", "ReadRecord Loan\\1", "InsertRecord Loan T",
                                                "InsertRecord Visa U", "Begin Loan", "Next"}));
    // No "data" folder and no "appids.txt" show that the text store was never touched.
    EXPECT_FALSE(Exists("data"));
    EXPECT_FALSE(Exists("appids.txt"));
}

TEST_F(FormDBaseTest, AFailedConnectionKeepsTheTextStore) {
    CFormDBase store(std::make_unique<RecordingSqlStore>(false, calls_));
    // Connect returns false, so UseSqlStore reports failure and every later call goes to the text
    // store.
    EXPECT_FALSE(store.UseSqlStore(1));
    EXPECT_FALSE(store.IsSqlMode());
    std::string key;
    EXPECT_TRUE(store.SaveNewRecord("Loan", "T", key));
    // The text store numbers its first new record 1, gives the key "\\1" and writes the text to
    // data/New-Apps/1.txt; the database saw only the Connect call.
    EXPECT_EQ(key, "\\1");
    EXPECT_EQ(Read("data/New-Apps/1.txt"), "T");
    EXPECT_EQ(calls_, (std::vector<std::string>{"Connect"}));
}

}  // namespace
