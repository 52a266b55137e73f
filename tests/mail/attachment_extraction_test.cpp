// Attachment mails against uploads lying in a real folder, plain and encrypted by the openssl tool.
#include "mail/attachment_extraction.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mail/submission_mail.h"
#include "tests/support/smime_certificates.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::TempFolder;

namespace {

// The upload name the tests treat as valid: "att" and 32 lowercase hex digits. The broken-name
// test below refuses uppercase letters, a 31-digit or 33-digit tail, a non-hex digit and an
// extension.
constexpr char kUpload[] = "att0123456789abcdef0123456789abcdef";
constexpr char kFieldLines[] = "Name: Ann Lee\r\nEmail: ann@example.test\r\n";
// Contains NUL bytes, so it is only ever turned into a string through Bytes with its sizeof, never
// as a C string.
constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
constexpr char kPdfBytes[] = "%PDF\0x";

// Keeps every byte of the literal, embedded NULs included, and drops only the terminator.
// kPdfBytes has sizeof 7, which gives the 6 bytes "%PDF", NUL, "x".
std::string Bytes(const char* literal, std::size_t size_with_nul) { return std::string(literal, size_with_nul - 1); }

std::string Part(const std::string& field, const std::string& file, const std::string& type,
                 const std::string& bytes) {
    // No CRLF follows the bytes, so the part's body ends exactly where the caller appends the next
    // boundary line.
    return "Content-Disposition: form-data; name=\"" + field + "\"; filename=\"" + file + "\"\r\nContent-Type: " +
           type + "\r\n\r\n" + bytes;
}

// The upload as the handler writes it: each file's bytes run straight into the next boundary.
std::string Upload(const std::string& cv_bytes = Bytes(kPdfBytes, sizeof kPdfBytes)) {
    // Four parts: the plain field lines, a gif photo, a png scan and a pdf cv, then the closing
    // boundary. Tests vary only the cv bytes, for example to hit the size limit.
    return "--XyZ\r\n" + std::string(kFieldLines) + "--XyZ\r\n" + Part("photo", "p.gif", "image/gif", "abc") +
           "--XyZ\r\n" + Part("scan", "s.PNG", "image/png", Bytes(kPngBytes, sizeof kPngBytes)) + "--XyZ\r\n" +
           Part("cv", "c.pdf", "application/pdf", cv_bytes) + "--XyZ--\r\n";
}

// The photo block written out by hand: marker, field name, the filetype taken from the file name,
// the encoded bytes, CRLF and the closing marker. It pins the block format independently of
// BuildAttachmentBlock.
const std::string kPhotoBlock = "|||BASE64|||photo:ATTACHMENT_filetype=\"gif\"YWJj\r\n|||BASE64|||";
// Built by the code under test itself, since it only needs to agree with what extraction produces
// for the cv.
const std::string kCvBlock = BuildAttachmentBlock("cv", "pdf", Bytes(kPdfBytes, sizeof kPdfBytes));

// The local-folder source, counting what it is asked.
class CountingSource final : public SiteFileSource {
public:
    // Wraps the real local-folder source, so fetches read and removals delete actual files in the
    // test folder.
    explicit CountingSource(const std::filesystem::path& folder) : inner_(folder) {}
    // Records the name before forwarding, so a fetch that fails is still counted.
    SiteFileFetch Fetch(const std::string& name) override {
        fetched.push_back(name);
        return inner_.Fetch(name);
    }
    bool Remove(const std::string& name) override {
        removed.push_back(name);
        return inner_.Remove(name);
    }
    // Names in call order across every Extract of a test. They let a test prove that refused names
    // were never asked for and that extraction never removes anything.
    std::vector<std::string> fetched;
    std::vector<std::string> removed;

private:
    LocalFolderSiteFileSource inner_;
};

class AttachmentExtractionTest : public ::testing::Test {
protected:
    // Overwrites the upload file, so one test can replay several contents under the same name.
    void Put(const std::string& content, const std::string& name = kUpload) {
        test_support::WriteFileBytes(folder / name, content);
    }
    // S/MIME is off and the certificate name empty unless a test passes them. fetch_code receives
    // the source's own result.
    int Extract(const std::string& mail, bool smime = false, const std::string& certificate = "") {
        return ExtractMailAttachments(mail, attachments, record, smime, certificate, source, &fetch_code);
    }

    TempFolder folder;
    CountingSource source{folder.path()};
    // Starts as "stale" so the tests see that the call overwrote it; on a broken mail it must come
    // back empty.
    std::string attachments = "stale";
    std::string record = "stale";
    // 99 matches no fetch code, so a check on it only passes if the call wrote a code.
    int fetch_code = 99;
};

// Three spellings of the marker line: spaces before a Unix path, a header block before the marker,
// and a Windows path with LF and trailing text. Each must reduce to the same bare upload name.
TEST_F(AttachmentExtractionTest, PlainUploadGivesFieldLinesAndAllowedBlocks) {
    Put(Upload());
    const std::string mails[] = {
        "@@@@@:   /srv/www/site/" + std::string(kUpload) + "\r\n",
        "Subject: ATTACHMENT\r\n\r\n@@@@@: " + std::string(kUpload),
        "@@@@@:C:\\inetpub\\site\\" + std::string(kUpload) + "\nmore",
    };
    for (const auto& mail : mails) {
        // ASSERT stops the loop on a wrong return code, so the output checks never run against a
        // failed call.
        ASSERT_EQ(Extract(mail), kAttachmentsExtracted) << mail;
        EXPECT_EQ(record, kFieldLines);
        // The scan part gets no block, so only the photo and cv blocks appear, in upload order.
        EXPECT_EQ(attachments, kPhotoBlock + kCvBlock) << "the PNG is dropped";
        EXPECT_EQ(fetch_code, kSiteFileFetched);
        EXPECT_TRUE(std::filesystem::exists(folder / kUpload)) << "removed only when the intake asks";
    }
    // One fetch per mail, always by the bare name, never by the path written in the mail.
    EXPECT_EQ(source.fetched, std::vector<std::string>(3, kUpload));
    EXPECT_TRUE(source.removed.empty());
    // Removal stays the intake's job. Calling it here shows the source really deletes the file.
    EXPECT_TRUE(source.Remove(kUpload));
    EXPECT_FALSE(std::filesystem::exists(folder / kUpload));
}

// Real files sit in the folder under names that are not upload names. None may be fetched, and
// none may change.
TEST_F(AttachmentExtractionTest, OnlyTheHandlersUploadNamesAreFetched) {
    test_support::WriteFileBytes(folder / "appids.txt", "Loan\t17\t\r\n");
    test_support::WriteFileBytes(folder / "cert.der", "certificate bytes");
    const char* mails[] = {
        "@@@@@: ../appids.txt\r\n",
        "@@@@@: appids.txt\r\n",
        "@@@@@: cert.der\r\n",
        "@@@@@: C:\\site\\form.php\r\n",
        "@@@@@: att0123\r\n",
        "@@@@@: ATT0123456789ABCDEF0123456789ABCDEF\r\n",
        "@@@@@: att0123456789abcdef0123456789abcdef0\r\n",
        "@@@@@: att0123456789abcdef0123456789abcdeg\r\n",
        "@@@@@: att0123456789abcdef0123456789abcdef.gif\r\n",
        "@@@@@: /srv/www/\r\n",
        "@@@@@:\r\natt0123456789abcdef0123456789abcdef\r\n",
        "Subject: ATTACHMENT\r\n\r\n/srv/www/att0123456789abcdef0123456789abcdef\r\n",
    };
    for (const char* mail : mails) {
        // Each refused name gives the broken-mail code and clears both outputs, whether the name
        // is a relative path, a known file, a near-miss of the pattern, a name on the line after
        // the marker, or a path with no marker at all.
        EXPECT_EQ(Extract(mail), kAttachmentMailBroken) << mail;
        EXPECT_EQ(record, "");
        EXPECT_EQ(attachments, "");
    }
    // The refusal happens before the source is asked, so the fetch list stays empty over all
    // twelve mails.
    EXPECT_TRUE(source.fetched.empty());
    EXPECT_EQ(test_support::ReadFileBytes(folder / "appids.txt"), "Loan\t17\t\r\n");
    EXPECT_EQ(test_support::ReadFileBytes(folder / "cert.der"), "certificate bytes");
}

TEST_F(AttachmentExtractionTest, MissingUploadIsNotFetched) {
    // A missing file gives its own code, distinct from a broken mail, and fetch_code passes on the
    // source's not-found result.
    EXPECT_EQ(Extract("@@@@@: " + std::string(kUpload)), kAttachmentUploadNotFetched);
    EXPECT_EQ(fetch_code, kSiteFileNotFound);
    EXPECT_EQ(record, "");
    EXPECT_EQ(attachments, "");

    // A link or a folder of that name is not an upload.
    std::filesystem::create_directory(folder / kUpload);
    // A folder with the upload's name is refused like a missing file.
    EXPECT_EQ(Extract("@@@@@: " + std::string(kUpload)), kAttachmentUploadNotFetched);
    std::filesystem::remove(folder / kUpload);
    test_support::WriteFileBytes(folder / "secret", Upload());
    // The link points at a file holding a valid upload, so only following the link itself would
    // make the extraction succeed.
    std::filesystem::create_symlink(folder / "secret", folder / kUpload);
    EXPECT_EQ(Extract("@@@@@: " + std::string(kUpload)), kAttachmentUploadNotFetched);
    EXPECT_EQ(fetch_code, kSiteFileNotFound);
}

TEST_F(AttachmentExtractionTest, BrokenUploadsGiveMinusOne) {
    std::string no_name = Upload();
    // Drops the 14 characters `name="photo"; `, which leaves the photo's disposition line without
    // a field name.
    no_name.replace(no_name.find("name=\"photo\"; "), 14, "");
    std::string no_point = Upload();
    // Drops the point from "p.gif", leaving no extension to take the filetype from.
    no_point.replace(no_point.find("p.gif"), 5, "pgif");
    std::string no_closing = Upload();
    // Cuts the upload just before "--XyZ--", so the cv part is never closed.
    no_closing.resize(no_closing.find("--XyZ--"));
    std::string empty_file_name = Upload();
    empty_file_name.replace(empty_file_name.find("p.gif"), 5, "");
    std::string unquoted_name = Upload();
    // Replaces the 12 characters `name="photo"` with an unquoted name.
    unquoted_name.replace(unquoted_name.find("name=\"photo\""), 12, "name=photo");
    const std::pair<const char*, std::string> cases[] = {
        {"disposition line without name=", no_name},
        {"file name without a point", no_point},
        {"no closing boundary", no_closing},
        {"empty file name", empty_file_name},
        {"field name without its closing quote", unquoted_name},
        {"empty upload", ""},
        {"empty boundary line", "\r\nName: x\r\n"},
    };
    for (const auto& [what, content] : cases) {
        Put(content);
        // Every structural fault rejects the whole upload: no partial record and no partial
        // blocks.
        EXPECT_EQ(Extract("@@@@@: " + std::string(kUpload)), kAttachmentMailBroken) << what;
        EXPECT_EQ(record, "") << what;
        EXPECT_EQ(attachments, "") << what;
    }
}

TEST_F(AttachmentExtractionTest, UploadsWithoutFilesOrOverTheLimit) {
    struct Case {
        const char* what;
        std::string content;
        std::string record;
        std::string attachments;
    } cases[] = {
        {"cv over the handler's limit", Upload(std::string(kMaxAttachmentBytes + 1, 'x')), kFieldLines, kPhotoBlock},
        {"cv at the limit", Upload(std::string(kMaxAttachmentBytes, 'x')), kFieldLines,
         kPhotoBlock + BuildAttachmentBlock("cv", "pdf", std::string(kMaxAttachmentBytes, 'x'))},
        {"no file uploaded", "--XyZ\r\n" + std::string(kFieldLines) + "--XyZ--\r\n", kFieldLines, ""},
        {"boundary in other letter case, LF line ends", "--XyZ\nName: Ann\n--xyz\n" +
                                                            Part("photo", "p.GIF", "image/gif", "abc") + "--XyZ--",
         "Name: Ann\r\n", "|||BASE64|||photo:ATTACHMENT_filetype=\"GIF\"YWJj\r\n|||BASE64|||"},
        {"bmp is kept", "--B\r\n--B\r\n" + Part("f", "a.b.bmp", "image/bmp", "abc") + "--B--\r\n", "",
         BuildAttachmentBlock("f", "bmp", "abc")},
    };
    for (const auto& c : cases) {
        Put(c.content);
        ASSERT_EQ(Extract("@@@@@: " + std::string(kUpload)), kAttachmentsExtracted) << c.what;
        EXPECT_EQ(record, c.record) << c.what;
        EXPECT_EQ(attachments, c.attachments) << c.what;
    }
}

TEST_F(AttachmentExtractionTest, NoMarkerNoFetch) {
    // With no "@@@@@:" marker there is no name to fetch, so nothing is asked of the source.
    EXPECT_EQ(Extract("Subject: ATTACHMENT\r\n\r\nnothing here\r\n"), kAttachmentMailBroken);
    EXPECT_TRUE(source.fetched.empty());
}

TEST_F(AttachmentExtractionTest, EncryptedUploadsOpenForTheCompanyCertificateOnly) {
    // Keeps the certificate settings in a scoped folder, so the exported certificate is visible
    // only to this test.
    test_support::ScopedCertificateFolder settings;
    TempFolder made;
    const auto company = test_support::MakeCertificate(made.path(), "company", "Forms", 30);
    const auto other = test_support::MakeCertificate(made.path(), "other", "Someone Else", 30);
    // Only the company certificate is exported into the settings folder, under the name passed to
    // Extract. The other one exists only to encrypt a mail nobody here can open.
    test_support::ExportPkcs12(company, settings.Certs() / "forms.p12", "Test Company Forms");

    Put(test_support::OpensslEncryptMail(company, Upload(), "ATTACHMENT", true));
    // With smime set, the fetched upload is decrypted with the named certificate before it is
    // parsed as multipart.
    ASSERT_EQ(Extract("@@@@@: " + std::string(kUpload), true, "Test Company Forms"), kAttachmentsExtracted);
    EXPECT_EQ(record, kFieldLines);
    EXPECT_EQ(attachments, kPhotoBlock + kCvBlock);

    Put(test_support::OpensslEncryptMail(other, Upload(), "ATTACHMENT", true));
    // Encrypted for another recipient, the upload cannot be opened and counts as a broken mail.
    EXPECT_EQ(Extract("@@@@@: " + std::string(kUpload), true, "Test Company Forms"), kAttachmentMailBroken);
    EXPECT_EQ(record, "");

    Put(Upload());
    // When S/MIME is expected, a plain upload is refused rather than read as it stands.
    EXPECT_EQ(Extract("@@@@@: " + std::string(kUpload), true, "Test Company Forms"), kAttachmentMailBroken)
        << "a plain upload where an encrypted one is expected";
}

}  // namespace
