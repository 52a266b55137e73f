// The certificate folder against certificates made by the openssl tool.
#include "platform/certificate_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/message_sink.h"
#include "platform/user_settings.h"
#include "tests/support/smime_certificates.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;
using test_support::TestCertificate;

constexpr auto kDay = std::chrono::hours(24);

// Made once: certificate generation is the slow part.
struct Made {
    test_support::TempFolder folder;
    TestCertificate expiring;  // valid for one day from now: expired at the tests' clock
    TestCertificate company;   // valid for 30 days
    // Valid for 30 days; used both as a plain certificate file and as a password-locked PKCS#12.
    TestCertificate ann;
};
// Created in SetUpTestSuite and deleted in TearDownTestSuite, and shared by all tests of the
// suite, which only copy or export its certificates.
Made* g_made = nullptr;

// Each test gets its own certificate folder, a fake clock two days ahead and a recording message
// sink. Members are built in declaration order, so clock_ and sink_ exist before the scoped
// objects that install them and outlive them on teardown.
class CertificateFolderTest : public ::testing::Test {
protected:
    // The last argument is the number of days each certificate stays valid.
    static void SetUpTestSuite() {
        g_made = new Made;
        g_made->expiring = test_support::MakeCertificate(g_made->folder.path(), "a", "Old Forms", 1);
        g_made->company = test_support::MakeCertificate(g_made->folder.path(), "b", "Forms", 30);
        g_made->ann = test_support::MakeCertificate(g_made->folder.path(), "ann", "Ann Lee", 30);
    }
    static void TearDownTestSuite() {
        delete g_made;
        g_made = nullptr;
    }

    fs::path Certs() const { return settings_.Certs(); }
    std::optional<platform::CertificateFolder> Open() { return platform::CertificateFolder::Open(); }

    test_support::ScopedCertificateFolder settings_;
    // Two days ahead, the one-day certificate has expired while the 30-day ones are still valid.
    platform::FakeClock clock_{std::chrono::system_clock::now() + 2 * kDay};
    platform::ScopedClock scoped_clock_{clock_};
    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink scoped_sink_{sink_};
};

// Returns the one-line subject, such as "/CN=Forms", or "(none)" for a null pointer so that a
// failed lookup shows up in the comparison.
std::string Subject(const platform::FolderCertificate* found) {
    if (!found) return "(none)";
    char text[256];
    X509_NAME_oneline(X509_get_subject_name(found->certificate.get()), text, sizeof text);
    return text;
}

// With a relative XDG_CONFIG_HOME, the settings folder falls back to HOME/.config/ledgerwell. HOME
// is saved first and put back afterwards; an unset HOME is restored as empty.
TEST_F(CertificateFolderTest, LivesInTheUserSettingsFolder) {
    EXPECT_EQ(platform::UserSettingsFolder(), settings_.ConfigHome() / "ledgerwell");
    EXPECT_EQ(platform::CertificateFolderPath(), Certs());
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // ignored, as the XDG rules say
    setenv("HOME", settings_.ConfigHome().c_str(), 1);
    EXPECT_EQ(platform::UserSettingsFolder(), settings_.ConfigHome() / ".config" / "ledgerwell");
    setenv("HOME", home.c_str(), 1);
}

TEST_F(CertificateFolderTest, FindsByFriendlyNameIgnoringCase) {
    test_support::ExportPkcs12(g_made->company, Certs() / "forms.p12", "Test Company Forms");
    auto folder = Open();
    ASSERT_TRUE(folder);
    for (const char* name : {"test company forms", "TEST COMPANY FORMS", "Test Company Forms"}) {
        const auto* found = folder->FindCertificateByName(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(Subject(found), "/CN=Forms");
        EXPECT_TRUE(found->key) << "a PKCS#12 file carries its key";
    }
    EXPECT_TRUE(sink_.messages.empty());
}

// Both files carry the same friendly name, and the listing puts a.p12 before B.p12 although 'B' is
// the smaller byte. The lookup passes over the expired first match to the valid one without
// reporting anything.
TEST_F(CertificateFolderTest, ValidCertificateOfTheNameWinsOverAnExpiredOneBeforeIt) {
    test_support::ExportPkcs12(g_made->expiring, Certs() / "a.p12", "Test Company Forms");
    test_support::ExportPkcs12(g_made->company, Certs() / "B.p12", "Test Company Forms");
    auto folder = Open();
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->Certificates().size(), 2u);
    EXPECT_EQ(folder->Certificates()[0].file.filename(), "a.p12") << "listing order ignores case";
    EXPECT_EQ(Subject(folder->FindCertificateByName("test company forms")), "/CN=Forms");
    EXPECT_TRUE(sink_.messages.empty());
}

// With only an expired match, the lookup returns null and reports one fatal message naming the
// certificate as it was asked for. Moving a second fake clock to the real time then makes the same
// lookup succeed, so validity is checked against the clock at lookup time, not at Open.
TEST_F(CertificateFolderTest, OnlyExpiredCertificatesOfTheNameAreReportedOnce) {
    test_support::ExportPkcs12(g_made->expiring, Certs() / "a.p12", "Test Company Forms");
    auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->FindCertificateByName("test company forms"), nullptr);
    EXPECT_EQ(sink_.messages,
              std::vector<std::string>{"Fatal Error, the certificate test company forms is not valid"});
    // At the real time the same certificate is still valid.
    platform::FakeClock now;
    platform::ScopedClock scoped(now);
    now.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now() - now.Now()));
    EXPECT_NE(folder->FindCertificateByName("test company forms"), nullptr);
}

// Unlike an expired match, an unknown name returns null without any message.
TEST_F(CertificateFolderTest, UnknownNameIsSilent) {
    test_support::ExportPkcs12(g_made->company, Certs() / "forms.p12", "Test Company Forms");
    auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->FindCertificateByName("nobody"), nullptr);
    EXPECT_TRUE(sink_.messages.empty());
}

// Certificate files ending in .der, .PEM, .crt or .cer, in any case, are named by their file stem
// and carry no key. Other extensions are ignored even when they hold certificate content, and a
// .cer file that fails to parse is reported once by its name.
TEST_F(CertificateFolderTest, CertificateFilesAreNamedByTheirFileName) {
    fs::copy_file(g_made->ann.cert_der, Certs() / "Ann.der");
    fs::copy_file(g_made->company.cert_pem, Certs() / "bob.PEM");
    fs::copy_file(g_made->company.cert_der, Certs() / "carol.crt");
    fs::copy_file(g_made->company.cert_pem, Certs() / "notes.txt");
    test_support::WriteFileBytes(Certs() / "broken.cer", "not a certificate");
    auto folder = Open();
    ASSERT_TRUE(folder);
    const auto* ann = folder->FindCertificateByName("ANN");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(Subject(ann), "/CN=Ann Lee");
    EXPECT_FALSE(ann->key);
    EXPECT_NE(folder->FindCertificateByName("bob"), nullptr);
    EXPECT_NE(folder->FindCertificateByName("Carol"), nullptr);
    EXPECT_EQ(folder->FindCertificateByName("notes"), nullptr) << "other extensions are not certificates";
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_NE(sink_.messages[0].find("broken.cer"), std::string::npos) << sink_.messages[0];
}

// An empty friendly name falls back to the file stem, "Company".
TEST_F(CertificateFolderTest, Pkcs12WithoutFriendlyNameIsNamedByItsFile) {
    test_support::ExportPkcs12(g_made->company, Certs() / "Company.pfx", "");
    auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_NE(folder->FindCertificateByName("company"), nullptr);
}

// The legacy-format file without a password still opens with its key, while the file needing a
// password is skipped and reported with its full path.
TEST_F(CertificateFolderTest, LegacyPkcs12OpensAndOneNeedingAPasswordIsSkippedByName) {
    test_support::ExportPkcs12(g_made->company, Certs() / "old.p12", "Legacy Forms", "", true);
    test_support::ExportPkcs12(g_made->ann, Certs() / "locked.p12", "Locked", "secret");
    auto folder = Open();
    ASSERT_TRUE(folder);
    const auto* legacy = folder->FindCertificateByName("legacy forms");
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(legacy->key);
    EXPECT_EQ(folder->FindCertificateByName("locked"), nullptr);
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0], "The certificate file " + (Certs() / "locked.p12").string() +
                                     " needs a password and was skipped");
}

// Only the first 199 characters are compared: a name stored as 199 x's plus "A" is found by 199
// x's plus "b". A lookup of 198 x's finds nothing, so a shorter name is no prefix match.
TEST_F(CertificateFolderTest, NamesAreComparedUpTo199Characters) {
    std::string long_name(199, 'x');
    test_support::ExportPkcs12(g_made->company, Certs() / "long.p12", long_name + "A");
    auto folder = Open();
    ASSERT_TRUE(folder);
    EXPECT_NE(folder->FindCertificateByName(long_name + "b"), nullptr);
    EXPECT_EQ(folder->FindCertificateByName(std::string(198, 'x')), nullptr);
}

// Open returns no folder when the folder is missing, and does not create it.
TEST_F(CertificateFolderTest, MissingFolderIsNotOpenedAndNotCreated) {
    fs::remove_all(Certs());
    EXPECT_FALSE(Open());
    EXPECT_FALSE(fs::exists(Certs()));
}

}  // namespace
