// "email.dat": its content (field order, flags, port, the edition's S/MIME rule) and the file itself.
#include "mail/form_email_parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "foundation/edition_state.h"
#include "foundation/file_cipher.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using mail::CFormEmailParameters;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// Every field gets its own non-default value and every flag is set, so any field written or read
// in the wrong place breaks equality.
CFormEmailParameters Distinct() {
    CFormEmailParameters r;
    r.FormPop3Server = "pop.forms.example:995";
    r.FormAddress = "forms@example.com";
    r.FormUser = "formuser";
    r.FormPassword = "formpass";
    r.FormUseAuthLogin = true;
    r.GeneralPop3Server = "pop.example.com";
    r.SmtpServer = "smtp.example.com";
    r.GeneralAddress = "office@example.com";
    r.GeneralUser = "smtpuser";
    r.GeneralPassword = "smtppass";
    r.SmtpPort = 2525;
    r.GeneralUseAuthLogin = true;
    r.ServerRequiresAuth = true;
    r.UseSmime = true;
    r.CertificateName = "Test Company Forms";
    r.FtpServer = "ftp.example.com";
    r.FtpUser = "ftpuser";
    r.FtpPassword = "ftppass";
    r.SiteRoot = "/www";
    r.SitePath = "http://www.example.com/forms";
    return r;
}

// Distinct() as a line built by hand in the file's field order.
const std::string kDistinctText =
    "pop.forms.example:995\t2525\tforms@example.com\tformuser\tformpass\t1\t\t\t\t"
    "pop.example.com\tsmtp.example.com\toffice@example.com\tsmtpuser\tsmtppass\t1\t1\t\t"
    "Test Company Forms\tftp.example.com\tftpuser\tftppass\t/www\thttp://www.example.com/forms\t1\t";

// Ten fields of 24, and what they read as: the rest empty, 0 and false.
const std::string kTenFieldsText = "pop\t110\tforms@example.com\tu\tp\t1\t\t\t\tgeneral.pop\t";
// What kTenFieldsText reads as. The second field is the SMTP port, so "110" lands in SmtpPort, and
// every field past the tenth stays at its default.
CFormEmailParameters TenFields() {
    CFormEmailParameters r;
    r.FormPop3Server = "pop";
    r.SmtpPort = 110;
    r.FormAddress = "forms@example.com";
    r.FormUser = "u";
    r.FormPassword = "p";
    r.FormUseAuthLogin = true;
    r.GeneralPop3Server = "general.pop";
    return r;
}

TEST(EmailParametersText, EmptyRecordIs24TabEndedFieldsWithFlagsAndPortZero) {
    // 24 tab-ended fields. Port (field 2) and the flags (fields 6, 15, 16 and 24) are written as
    // "0"; every text field is empty.
    EXPECT_EQ(mail::EmailParametersText(CFormEmailParameters{}),
              "\t0\t\t\t\t0\t" + std::string(8, '\t') + "0\t0\t" + std::string(7, '\t') + "0\t");
    CFormEmailParameters untouched = Distinct();
    // An empty first field, the form POP3 server, makes reading fail, and the target keeps every
    // value it had.
    EXPECT_FALSE(mail::ReadEmailParametersText(mail::EmailParametersText(CFormEmailParameters{}), untouched))
        << "an empty first field counts as missing settings";
    EXPECT_EQ(untouched, Distinct());
}

TEST(EmailParametersText, EveryFieldInItsPlace) {
    EXPECT_EQ(mail::EmailParametersText(Distinct()), kDistinctText);
    CFormEmailParameters read;
    ASSERT_TRUE(mail::ReadEmailParametersText(kDistinctText, read));
    EXPECT_EQ(read, Distinct());
    // Each flag on its own, so that no two are swapped.
    for (bool CFormEmailParameters::*flag : {&CFormEmailParameters::FormUseAuthLogin,
                                             &CFormEmailParameters::GeneralUseAuthLogin,
                                             &CFormEmailParameters::ServerRequiresAuth,
                                             &CFormEmailParameters::UseSmime}) {
        CFormEmailParameters one;
        one.FormPop3Server = "pop";
        one.*flag = true;
        CFormEmailParameters back;
        ASSERT_TRUE(mail::ReadEmailParametersText(mail::EmailParametersText(one), back));
        EXPECT_EQ(back, one);
    }
}

TEST(EmailParametersText, ShortContentReadsTheRestAsEmpty) {
    CFormEmailParameters read = Distinct();
    // The target starts as Distinct(), yet ends equal to TenFields(), so every field missing from
    // the text is reset, not left as it was.
    ASSERT_TRUE(mail::ReadEmailParametersText(kTenFieldsText, read));
    EXPECT_EQ(read, TenFields());
    // Reading stops at the NUL of the deciphered file; the zero padding is no field.
    ASSERT_TRUE(mail::ReadEmailParametersText(std::string("pop\t25\t", 7) + std::string("\0\0x\t", 4), read));
    EXPECT_EQ(read.SmtpPort, 25);
    EXPECT_EQ(read.FormAddress, "");
}

TEST(EmailParametersText, FlagsAndPortAsRead) {
    struct Case {
        std::string port;
        int expected;
    } ports[] = {{"", 0}, {"abc", 0}, {"70000", 0}, {"0", 0}, {"-25", 0}, {"25x", 0}, {"1", 1}, {"65535", 65535}};
    for (const auto& c : ports) {
        CFormEmailParameters read;
        ASSERT_TRUE(mail::ReadEmailParametersText("pop\t" + c.port + "\t", read));
        EXPECT_EQ(read.SmtpPort, c.expected) << '"' << c.port << '"';
    }
    struct FlagCase {
        std::string field;
        bool expected;
    } flags[] = {{"1", true}, {"10", true}, {"yes", false}, {"0", false}, {"", false}, {" 1", false}};
    for (const auto& c : flags) {
        CFormEmailParameters read;
        ASSERT_TRUE(mail::ReadEmailParametersText("pop\t0\t\t\t\t" + c.field + "\t", read));
        EXPECT_EQ(read.FormUseAuthLogin, c.expected) << '"' << c.field << '"';
    }
}

// The rule is applied when the text is written, so a record saved with UseSmime off reads back on
// in the bank edition.
TEST(EmailParametersText, BankEditionWritesSmimeOnUnlessInDesignerMode) {
    struct Case {
        foundation::EditionState edition;
        bool expected;
    } cases[] = {
        {{.bank_edition = true}, true},
        {{.bank_edition = true, .designer_mode = true}, false},
        {{.designer_mode = true}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        // The edition state holds only for this iteration, so each case runs under its own
        // edition.
        foundation::ScopedEdition edition(c.edition);
        CFormEmailParameters record = Distinct();
        record.UseSmime = false;
        CFormEmailParameters read;
        ASSERT_TRUE(mail::ReadEmailParametersText(mail::EmailParametersText(record), read));
        EXPECT_EQ(read.UseSmime, c.expected) << c.edition.bank_edition << c.edition.designer_mode;
    }
}

// "email.dat" on disk: its enciphered bytes, the reading limit, the private mode, the rename-over write, and
// a second process saving while we load.

std::string Deciphered() { return foundation::DecryptBufferWithFileKey(ReadFileBytes("email.dat")); }

mode_t ModeOf(const char* path) {
    struct stat info {};
    EXPECT_EQ(stat(path, &info), 0);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    return info.st_mode & 07777;
}

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    // Every entry in the current folder, so a test can show that no temporary file was left beside
    // "email.dat".
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    return names;
}

class EmailParametersFileTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
    // Save and Load use the relative name "email.dat", so each test works in its own empty folder.
    test_support::ScopedCurrentFolder in_folder_{folder_.path()};
};

TEST_F(EmailParametersFileTest, EmptyRecordIs32BytesAndDoesNotLoad) {
    ASSERT_TRUE(CFormEmailParameters{}.Save());
    // 29 text bytes, a NUL and two padding bytes make 32. The enciphered file is as long as the
    // padded text.
    EXPECT_EQ(ReadFileBytes("email.dat").size(), 32u);
    EXPECT_EQ(Deciphered(), "\t0\t\t\t\t0\t" + std::string(8, '\t') + "0\t0\t" + std::string(7, '\t') + "0\t" +
                                std::string(3, '\0'));
    CFormEmailParameters record = Distinct();
    // The file exists and deciphers, but its empty first field makes Load fail and leave the
    // record as it was.
    EXPECT_FALSE(record.Load());
    EXPECT_EQ(record, Distinct());
}

TEST_F(EmailParametersFileTest, DistinctRecordRoundTripsInFieldOrder) {
    ASSERT_TRUE(Distinct().Save());
    const std::string plain = Deciphered();
    EXPECT_EQ(plain.substr(0, plain.find('\0')), kDistinctText);
    EXPECT_EQ(plain.size() % 8, 0u);
    // Text plus one NUL, rounded up to the next multiple of 8. A text that already ends on a
    // multiple of 8 would still get its NUL and 7 more zero bytes.
    EXPECT_EQ(plain.size(), (kDistinctText.size() + 1 + 7) / 8 * 8) << "the NUL, then zero padding to 8 bytes only";
    CFormEmailParameters read;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read, Distinct());
}

TEST_F(EmailParametersFileTest, FilesWrittenByOthersLoad) {
    struct Case {
        std::string content;
        bool loads;
        int port;
        std::string certificate;
    } cases[] = {
        {"pop\t\t", true, 0, ""},
        {"pop\tabc\t", true, 0, ""},
        {"pop\t70000\t", true, 0, ""},
        {"pop\t25\t\t\t\t0\t\t\t\t\t\t\t\t\t0\t0\t\tCert\t", true, 25, "Cert"},
        {"\t25\t", false, 0, ""},
    };
    for (const auto& c : cases) {
        WriteFileBytes("email.dat", foundation::EncryptTextWithFileKey(c.content));
        // Loading cases start from a default record, so the checks below see only what the file
        // supplied.
        CFormEmailParameters read = c.loads ? CFormEmailParameters{} : Distinct();
        EXPECT_EQ(read.Load(), c.loads) << c.content;
        if (!c.loads) {
            EXPECT_EQ(read, Distinct());
            continue;
        }
        EXPECT_EQ(read.SmtpPort, c.port) << c.content;
        EXPECT_EQ(read.CertificateName, c.certificate) << c.content;
        EXPECT_FALSE(read.ServerRequiresAuth);
        EXPECT_EQ(read.SitePath, "");
    }
    WriteFileBytes("email.dat", foundation::EncryptTextWithFileKey(kTenFieldsText));
    CFormEmailParameters ten = Distinct();
    ASSERT_TRUE(ten.Load());
    EXPECT_EQ(ten, TenFields());
}

TEST_F(EmailParametersFileTest, OverLongOrMissingFileLeavesTheRecord) {
    struct Case {
        std::size_t file_size;  // the text, its NUL and padding
        bool loads;
    } cases[] = {{10240, true}, {10248, false}};
    for (const auto& c : cases) {
        // Valid settings, only longer: the limit alone refuses them.
        const std::string text = "pop\t25\t" + std::string(c.file_size - 9, 'x') + "\t";  // and its NUL: file_size
        WriteFileBytes("email.dat", foundation::EncryptTextWithFileKey(text));
        // Confirms the file on disk is exactly 10240 or 10248 bytes: one size at the limit and one
        // just over it.
        ASSERT_EQ(ReadFileBytes("email.dat").size(), c.file_size);
        CFormEmailParameters record = Distinct();
        // 10240 bytes still load; 10248 are refused by size alone, with the record untouched.
        EXPECT_EQ(record.Load(), c.loads) << c.file_size;
        EXPECT_EQ(record.FormPop3Server, c.loads ? "pop" : Distinct().FormPop3Server);
        if (!c.loads) {
            EXPECT_EQ(record, Distinct());
        }
    }
    std::filesystem::remove("email.dat");
    CFormEmailParameters record = Distinct();
    EXPECT_FALSE(record.Load());
    EXPECT_EQ(record, Distinct());
}

TEST_F(EmailParametersFileTest, SaveIsPrivateAndReplacesTheFileByARename) {
    // A zero umask would let a plainly created file keep any mode, so 0600 here must come from
    // Save setting it.
    const mode_t old_umask = umask(0);  // the mode must not depend on the umask
    WriteFileBytes("email.dat", "old readable settings");
    chmod("email.dat", 0644);
    // A reader that opened the file before the save goes on reading the old content, whole.
    std::ifstream reader("email.dat", std::ios::binary);
    ASSERT_TRUE(Distinct().Save());
    umask(old_umask);
    // The old file was 0644; the replacing file is private to its owner.
    EXPECT_EQ(ModeOf("email.dat"), 0600u);
    std::string old_content((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old_content, "old readable settings");
    CFormEmailParameters read;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read, Distinct());
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"email.dat"}) << "no new file is left beside it";
}

TEST_F(EmailParametersFileTest, FailedSaveLeavesNoFileBehind) {
    // "email.dat" is a folder holding a file: the rename cannot replace it.
    std::filesystem::create_directory("email.dat");
    WriteFileBytes("email.dat/keep", "kept");
    // The rename over a non-empty folder fails, so Save reports failure.
    EXPECT_FALSE(Distinct().Save());
    EXPECT_EQ(ReadFileBytes("email.dat/keep"), "kept");
    // The temporary file written before the rename was removed, and the folder "email.dat" still
    // holds its own file.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"email.dat"});
}

TEST_F(EmailParametersFileTest, LoadsWhileAnotherProcessSaves) {
    CFormEmailParameters a, b;
    a.FormPop3Server = "pop.a.example";
    // The two saved files differ in length, so a load that mixed old and new bytes would decipher
    // to neither record.
    a.SitePath = std::string(3000, 'a');  // the two files differ in length
    b.FormPop3Server = "pop.b.example";
    b.SitePath = "b";
    ASSERT_TRUE(a.Save());
    std::string output;
    std::atomic<bool> saver_done{false};
    std::thread saver([&] {
        // A second process saves a and b over the same folder 200 times, through the same
        // rename-over write.
        platform::RunProcessCapture({file_peer_PATH, folder_.str(), "saveemail", "200", a.FormPop3Server, a.SitePath,
                                     b.FormPop3Server, b.SitePath},
                                    output, true);
        saver_done = true;
    });
    int loads = 0, as = 0, bs = 0;
    // At least 200 loads, and loads continue until the saver has finished.
    while (loads < 200 || !saver_done) {
        CFormEmailParameters read;
        ++loads;
        // A load must never fail mid-save, since the file name always names one whole file.
        if (!read.Load()) {
            ADD_FAILURE() << "load " << loads << " failed";
            break;
        }
        if (read == a) {
            ++as;
        } else if (read == b) {
            ++bs;
        } else {
            ADD_FAILURE() << "load " << loads << " read " << read.FormPop3Server;
            break;
        }
    }
    saver.join();
    EXPECT_EQ(output, "");
    // Every load saw one of the two whole records.
    EXPECT_EQ(as + bs, loads);
    CFormEmailParameters last;
    ASSERT_TRUE(last.Load());
    // Only "email.dat" remains after the run, holding b, the record of the final save.
    EXPECT_EQ(last, b) << "the last of the 200 saves";
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"email.dat"});
}

}  // namespace
