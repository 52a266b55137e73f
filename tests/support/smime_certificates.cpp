/*
 * Drives the openssl tool and php-cli as child processes to make certificates, PKCS#12 files and
 * S/MIME mails for tests. Data passes through files in throwaway TempFolders, which are removed on
 * return. Every tool call goes through Run, which turns a failed start or a nonzero exit into a
 * PeerError. ScopedCertificateFolder points XDG_CONFIG_HOME at its own temporary folder for its
 * lifetime. On destruction it restores the old value, or removes the variable if there was none.
 */
#include "tests/support/smime_certificates.h"

#include <cstdlib>

#include "platform/process.h"
#include "tests/support/peer_process.h"

namespace test_support {
namespace fs = std::filesystem;

namespace {

// Standard error is captured together with standard output, so a failure message carries the
// tool's complaints, and a success returns that same merged text.
std::string Run(const std::vector<std::string>& argv) {
    std::string output;
    auto result = platform::RunProcessCapture(argv, output, true);
    if (!result.Started()) throw PeerError(result.error->message);
    if (result.exit_status != 0) {
        std::string line;
        // Rebuilds the command with a space after each word; e.g. argv {openssl, x509} gives
        // "openssl x509 failed: " followed by the output.
        for (const auto& word : argv) line += word + " ";
        throw PeerError(line + "failed: " + output);
    }
    return output;
}

}  // namespace

ScopedCertificateFolder::ScopedCertificateFolder() {
    // The old value is saved first so the destructor can put it back; a variable that was unset is
    // unset again afterwards.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_xdg_ = old;
    // setenv changes the environment of the whole process, including child processes started while
    // the object lives.
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    fs::create_directories(Certs());
    // owner_all alone gives mode 0700.
    fs::permissions(Certs(), fs::perms::owner_all);
}

ScopedCertificateFolder::~ScopedCertificateFolder() {
    if (old_xdg_) {
        setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

std::string RunOpenssl(const std::vector<std::string>& args) {
    std::vector<std::string> argv{RequireProgram("openssl", "openssl")};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

TestCertificate MakeCertificate(const fs::path& folder, const std::string& stem, const std::string& common_name,
                                int days) {
    // Paths follow from the stem: stem "alice" gives alice.key.pem, alice.cert.pem and alice.der
    // in folder.
    TestCertificate made{folder / (stem + ".key.pem"), folder / (stem + ".cert.pem"), folder / (stem + ".der")};
    // -nodes leaves the key unencrypted, so later openssl calls need no pass phrase. The
    // certificate is self-signed, with subject CN=common_name.
    RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", made.key_pem.string(), "-out",
                made.cert_pem.string(), "-days", std::to_string(days), "-subj", "/CN=" + common_name});
    // Converts the PEM written just above, so this step must come after it.
    RunOpenssl({"x509", "-in", made.cert_pem.string(), "-outform", "DER", "-out", made.cert_der.string()});
    return made;
}

TestCertificate MakeCertificateValidBetween(const fs::path& folder, const std::string& stem,
                                            const std::string& common_name, const std::string& not_before,
                                            const std::string& not_after) {
    TestCertificate made{folder / (stem + ".key.pem"), folder / (stem + ".cert.pem"), folder / (stem + ".der")};
    // "openssl req -x509" starts the validity now; "openssl ca -selfsign" takes a start date.
    TempFolder ca;
    // Minimal openssl ca configuration: policy any requires only a commonName, and unique_subject
    // = no allows repeated subjects in the database.
    WriteFileBytes(ca / "ca.cnf",
                   "[ca]\ndefault_ca = test\n[test]\ndatabase = " + (ca / "index.txt").string() +
                       "\nnew_certs_dir = " + ca.str() + "\nserial = " + (ca / "serial").string() +
                       "\ndefault_md = sha256\npolicy = any\nunique_subject = no\n[any]\ncommonName = supplied\n");
    WriteFileBytes(ca / "index.txt", "");
    // openssl ca needs both the empty index file and a serial file holding a hex start value
    // before it runs.
    WriteFileBytes(ca / "serial", "1000\n");
    RunOpenssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", made.key_pem.string(), "-out",
                (ca / "request.pem").string(), "-subj", "/CN=" + common_name});
    // -selfsign signs the request with its own key, which makes -startdate and -enddate possible.
    // -notext keeps the readable dump out of the PEM file.
    RunOpenssl({"ca", "-batch", "-config", (ca / "ca.cnf").string(), "-selfsign", "-keyfile", made.key_pem.string(),
                "-in", (ca / "request.pem").string(), "-out", made.cert_pem.string(), "-startdate", not_before,
                "-enddate", not_after, "-notext"});
    RunOpenssl({"x509", "-in", made.cert_pem.string(), "-outform", "DER", "-out", made.cert_der.string()});
    return made;
}

void ExportPkcs12(const TestCertificate& certificate, const fs::path& p12, const std::string& friendly_name,
                  const std::string& password, bool legacy) {
    std::vector<std::string> args{"pkcs12", "-export", "-inkey", certificate.key_pem.string(), "-in",
                                  certificate.cert_pem.string(), "-out", p12.string(), "-passout",
                                  "pass:" + password};
    // An empty name adds no -name option, so the PKCS#12 file gets no friendlyName.
    if (!friendly_name.empty()) {
        args.push_back("-name");
        args.push_back(friendly_name);
    }
    // -legacy switches openssl to the older PKCS#12 encryption algorithms.
    if (legacy) args.push_back("-legacy");
    RunOpenssl(args);
}

std::string OpensslEncryptMail(const TestCertificate& recipient, const std::string& plain,
                               const std::string& subject, bool binary) {
    TempFolder work;
    WriteFileBytes(work / "plain.txt", plain);
    // -des3 selects triple DES as the content cipher; -binary, when set, stops the text-mode
    // line-end conversion.
    std::vector<std::string> args = {"smime", "-encrypt", "-des3"};
    if (binary) args.push_back("-binary");
    // From, To and Subject become headers of the written mail with fixed addresses. The recipient
    // certificate path must be the last argument.
    for (const std::string& arg : {std::string("-in"), (work / "plain.txt").string(), std::string("-out"),
                                   (work / "mail.txt").string(), std::string("-from"), std::string("www@example.com"),
                                   std::string("-to"), std::string("forms@example.com"), std::string("-subject"),
                                   subject, recipient.cert_pem.string()}) {
        args.push_back(arg);
    }
    RunOpenssl(args);
    // The mail is read back from the output file, not from the captured stdout, so it holds
    // exactly the bytes the tool wrote.
    return ReadFileBytes(work / "mail.txt");
}

std::string PhpEncryptMail(const fs::path& cert_der, const std::string& plain, const std::string& subject) {
    TempFolder work;
    WriteFileBytes(work / "plain.txt", plain);
    // The handler scripts' way: PHP's OpenSSL functions take PEM only, and default to AES without a cipher.
    WriteFileBytes(work / "encrypt.php", R"(<?php
$der = file_get_contents($argv[1]);
$pem = "-----BEGIN CERTIFICATE-----\n" . chunk_split(base64_encode($der), 64, "\n") . "-----END CERTIFICATE-----\n";
$ok = openssl_pkcs7_encrypt($argv[2], $argv[3], $pem,
    array("To" => "forms@example.com", "From" => "www@example.com", "Subject" => $argv[4]),
    0, OPENSSL_CIPHER_3DES);
if (!$ok) { fwrite(STDERR, openssl_error_string() . "\n"); exit(1); }
)");
    // The script gets the DER path, the input, the output and the subject as argv[1..4]. On
    // failure it exits 1 after writing openssl_error_string to standard error, which Run then
    // reports.
    Run({RequireProgram("php", "php-cli"), (work / "encrypt.php").string(), cert_der.string(),
         (work / "plain.txt").string(), (work / "mail.txt").string(), subject});
    return ReadFileBytes(work / "mail.txt");
}

std::string OpensslDecryptMail(const TestCertificate& recipient, const std::string& mail) {
    TempFolder work;
    WriteFileBytes(work / "mail.txt", mail);
    // -recip selects the recipient info that matches this certificate; -inkey supplies the private
    // key that decrypts it.
    RunOpenssl({"smime", "-decrypt", "-in", (work / "mail.txt").string(), "-out", (work / "plain.txt").string(),
                "-inkey", recipient.key_pem.string(), "-recip", recipient.cert_pem.string()});
    return ReadFileBytes(work / "plain.txt");
}

std::string OpensslPrintMail(const std::string& mail) {
    TempFolder work;
    WriteFileBytes(work / "mail.txt", mail);
    // -inform SMIME parses the whole mail, headers included. The returned text is the printed
    // structure together with any warnings.
    return RunOpenssl({"cms", "-cmsout", "-print", "-in", (work / "mail.txt").string(), "-inform", "SMIME"});
}

}  // namespace test_support
