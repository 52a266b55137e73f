// A program folder with its own "security.dat" under a known file key, the records of the tests' office, and
// OpenSSL's command line as the independent reader of the file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file_cipher.h"
#include "platform/clock.h"
#include "reports/user_security_file.h"
#include "reports/user_security_record.h"
#include "tests/foundation/file_key_env.h"
#include "tests/support/current_folder.h"
#include "tests/support/openssl_blowfish.h"
#include "tests/support/temp_folder.h"

namespace reports_test {

inline constexpr char kTestKeyHex[] = "0123456789ABCDEF";

struct UserEntry {
    std::string name;
    std::vector<int> rights;
    std::vector<std::string> forms;
    std::vector<std::string> branches;
    std::vector<std::string> departments;
    std::string password;  // stored as it stands (an old clear password, or empty)
};

inline reports::UserSecurityRecord MakeUser(const UserEntry& entry) {
    reports::UserSecurityRecord user;
    EXPECT_TRUE(user.SetName(entry.name));
    for (int right = 0; right < reports::kUserRightCount; ++right) user.SetRight(right, false);
    for (int right : entry.rights) user.SetRight(right, true);
    EXPECT_TRUE(user.SetForms(entry.forms));
    EXPECT_TRUE(user.SetBranches(entry.branches));
    EXPECT_TRUE(user.SetDepartments(entry.departments));
    EXPECT_TRUE(user.SetPasswordArea(entry.password));
    return user;
}

// Writes "security.dat" at `path` with the records as they stand, enciphered with the file key in use.
inline void WriteUserFile(const std::filesystem::path& path, const std::vector<reports::UserSecurityRecord>& users) {
    std::string plain;
    for (const auto& user : users) plain.append(user.Bytes());
    test_support::WriteFileBytes(path, foundation::EncryptBufferWithFileKey(plain));
}

// The file's bytes through OpenSSL under the tests' key, or another.
inline std::string OpensslBlowfish(const std::string& bytes, const std::string& direction,
                                   const std::string& key_hex = kTestKeyHex) {
    return test_support::OpensslBlowfish(bytes, direction, key_hex);
}

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.WriteKey(kTestKeyHex);
        ASSERT_EQ(foundation::LoadFileKeySetting(), "");
    }

    std::filesystem::path FilePath() const { return folder_ / reports::kUserSecurityFileName; }
    std::string FileBytes() const { return test_support::ReadFileBytes(FilePath()); }
    // Writes the records as they stand, enciphered with our cipher.
    void WriteUsers(const std::vector<reports::UserSecurityRecord>& users) { WriteUserFile(FilePath(), users); }
    void WriteEntries(const std::vector<UserEntry>& entries) {
        std::vector<reports::UserSecurityRecord> users;
        for (const auto& entry : entries) users.push_back(MakeUser(entry));
        WriteUsers(users);
    }
    // The file as OpenSSL deciphers it.
    std::string PlainFile() const { return OpensslBlowfish(FileBytes(), "-d"); }
    std::vector<std::string> NamesInFile() const {
        std::vector<std::string> names;
        const std::string plain = PlainFile();
        for (std::size_t offset = 0; offset + reports::UserSecurityRecord::kSize <= plain.size();
             offset += reports::UserSecurityRecord::kSize) {
            names.push_back(reports::UserSecurityRecord::FromBytes(
                                std::string_view(plain).substr(offset, reports::UserSecurityRecord::kSize))
                                .Name());
        }
        return names;
    }

    foundation_test::ScopedSettingsFolder settings_;
    test_support::TempFolder folder_;
    test_support::ScopedCurrentFolder current_{folder_.path()};
    platform::FakeClock clock_;
    platform::ScopedClock scoped_clock_{clock_};
};

// The office of the access tests, in file order.
inline std::vector<UserEntry> OfficeUsers() {
    using namespace reports;
    return {
        {"boss", {kRightSupervisor}, {}, {}, {"Sales"}, ""},
        {"clerk1", {}, {"Contact", "Loan"}, {"North"}, {"Sales"}, ""},
        {"clerk2", {}, {"Contact"}, {}, {"Sales"}, ""},
        {"head", {kRightDeptManager}, {"Contact"}, {}, {"Sales"}, ""},
        {"east", {}, {"Loan"}, {"East"}, {}, ""},
        {"eve", {}, {"contact"}, {}, {}, ""},
    };
}

}  // namespace reports_test
