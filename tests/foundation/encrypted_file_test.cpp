// Reading an enciphered settings file: missing told apart from busy, unreadable and too large.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/file_cipher.h"
#include "platform/clock.h"
#include "tests/foundation/file_key_env.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::EncryptedFileStatus;
using foundation::ReadEncryptedFile;

// SetUp writes a 16-character key into a private settings folder and requires LoadFileKeySetting
// to return an empty string, so every cipher call in these tests uses that key. The fake clock
// stands in for the real one during the reads.
class EncryptedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.WriteKey("0123456789ABCDEF");
        ASSERT_EQ(foundation::LoadFileKeySetting(), "");
    }
    foundation_test::ScopedSettingsFolder settings;
    test_support::TempFolder folder;
    platform::FakeClock clock;
    platform::ScopedClock scoped_clock{clock};
};

TEST_F(EncryptedFileTest, ReadsAndDeciphers) {
    const auto path = (folder / "email.dat").string();
    test_support::WriteFileBytes(path, foundation::EncryptTextWithFileKey("smtp.example\tuser\t"));
    const struct {
        std::size_t limit;
        EncryptedFileStatus status;
    } cases[] = {{24, EncryptedFileStatus::Read}, {1000, EncryptedFileStatus::Read}, {23, EncryptedFileStatus::TooLarge}};
    for (const auto& c : cases) {
        const auto file = ReadEncryptedFile(path, c.limit);
        EXPECT_EQ(file.status, c.status) << c.limit;
        // The deciphered bytes keep the zero padding of the last block.
        if (file) EXPECT_EQ(file.bytes, std::string("smtp.example\tuser\t\0\0\0\0\0\0", 24));
        else EXPECT_EQ(file.bytes, "");
    }
}

TEST_F(EncryptedFileTest, CutLastBlockCountsRoundedUp) {
    const auto path = (folder / "cut.dat").string();
    // Keeps 12 of the 16 enciphered bytes, so the second block is cut after 4 bytes.
    test_support::WriteFileBytes(path, foundation::EncryptTextWithFileKey("12345678").substr(0, 12));
    // The size check rounds 12 up to the next multiple of 8, so 16 is the smallest limit accepted.
    EXPECT_EQ(ReadEncryptedFile(path, 15).status, EncryptedFileStatus::TooLarge);
    const auto file = ReadEncryptedFile(path, 16);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.bytes.substr(0, 8), "12345678");
    EXPECT_EQ(file.bytes.size(), 16u);
    EXPECT_EQ(file.length, 12u);  // readers of fixed records tell a cut file by it
}

TEST_F(EncryptedFileTest, MissingIsToldApartFromBusyAndUnreadable) {
    EXPECT_EQ(ReadEncryptedFile((folder / "none.dat").string(), 100).status, EncryptedFileStatus::Missing);

    std::filesystem::create_directories(folder / "folder.dat");
    // A folder opened as a file is Unreadable rather than Missing, even under a large limit.
    EXPECT_EQ(ReadEncryptedFile((folder / "folder.dat").string(), 1 << 20).status, EncryptedFileStatus::Unreadable);

    const auto path = (folder / "security.dat").string();
    test_support::WriteFileBytes(path, foundation::EncryptBufferWithFileKey("record"));
    // While another process holds the lock, the read reports Busy and returns no bytes. After
    // Release, the same file reads normally.
    test_support::LockHolder holder(test_support::PythonLockfHolder(path, true));
    const auto busy = ReadEncryptedFile(path, 100);
    EXPECT_EQ(busy.status, EncryptedFileStatus::Busy);
    EXPECT_EQ(busy.bytes, "");
    holder.Release();
    EXPECT_EQ(ReadEncryptedFile(path, 100).bytes, std::string("record\0\0", 8));
}

}  // namespace
