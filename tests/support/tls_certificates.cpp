/*
 * Builds a two-level chain with three openssl runs: a self-signed CA, then a key and signing
 * request for localhost, then the server certificate signed by the CA with extensions read from a
 * file. ScopedTrustedCa swaps SSL_CERT_FILE and restores or removes it on destruction.
 */
#include "tests/support/tls_certificates.h"

#include <cstdlib>

#include "platform/process.h"
#include "tests/support/peer_process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace test_support {
namespace {

void OpenSsl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {RequireProgram("openssl", "openssl")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output;
    auto result = platform::RunProcessCapture(argv, output, true);
    if (!result.Started()) throw PeerError("openssl: " + result.error->message);
    // Only the subcommand goes into the message, e.g. "openssl req failed:" followed by the
    // combined output.
    if (result.exit_status != 0) throw PeerError("openssl " + arguments.front() + " failed:\n" + output);
}

}  // namespace

TlsCertificates MakeTlsCertificates(const fs::path& folder) {
    fs::create_directories(folder);
    // The CA key, the request, the extension file and the serial file all remain in folder next to
    // these three files.
    TlsCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    const fs::path ca_key = folder / "ca.key";
    const fs::path request = folder / "server.csr";
    const fs::path extensions = folder / "server.ext";
    // Valid for two days and marked as a CA with keyCertSign, so that a verifying client accepts
    // it as issuer.
    OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key.string(), "-out",
             files.ca_file.string(), "-days", "2", "-subj", "/CN=Ledgerwell Test CA", "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", files.key_file.string(), "-out", request.string(),
             "-subj", "/CN=localhost"});
    // subjectAltName lists every name and address clients may connect by, and hostname checks
    // match against it.
    WriteFileBytes(extensions,
                   "basicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n"
                   "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:127.0.0.2\n");
    // -CAcreateserial creates the serial file the CA needs, since none exists on a fresh folder.
    OpenSsl({"x509", "-req", "-in", request.string(), "-CA", files.ca_file.string(), "-CAkey", ca_key.string(),
             "-CAcreateserial", "-out", files.cert_file.string(), "-days", "2", "-extfile", extensions.string()});
    // Dovecot's login processes run as other users: the key must be readable by them in this private folder.
    fs::permissions(files.key_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
    return files;
}

ScopedTrustedCa::ScopedTrustedCa(const fs::path& ca_file) {
    if (const char* value = std::getenv("SSL_CERT_FILE")) previous_ = value;
    // Later TLS setups in this process and its child processes read this variable.
    setenv("SSL_CERT_FILE", ca_file.c_str(), 1);
}

ScopedTrustedCa::~ScopedTrustedCa() {
    if (previous_) {
        setenv("SSL_CERT_FILE", previous_->c_str(), 1);
    } else {
        unsetenv("SSL_CERT_FILE");
    }
}

}  // namespace test_support
