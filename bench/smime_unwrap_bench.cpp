// The unwrap of received S/MIME submissions (certificate folder, base64, PKCS#7) beside PKCS7_decrypt
// with the key already loaded, on the same mails.
#include <benchmark/benchmark.h>

#include <openssl/pem.h>
#include <openssl/pkcs7.h>

#include <cstdio>
#include <memory>

#include "bench/paired_timing.h"
#include "bench/submission_mails.h"
#include "foundation/base64.h"
#include "mail/smime.h"

namespace {

constexpr int kMailsPerRound = 20;

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

template <class T>
T ReadPem(const std::filesystem::path& path, auto read) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return T(read(file.get(), nullptr, nullptr, nullptr));
}

// The DER of each mail's body, decoded once: the baseline starts where the bytes are PKCS#7.
std::string DerOfMail(const std::string& mail) {
    std::size_t body = mail.find("\r\n\r\n");
    return foundation::Base64Decode(std::string_view(mail).substr(body + 4));
}

void SmimeUnwrap(benchmark::State& state) {
    static bench::CompanyCertificate certificate;
    const bench::SubmissionSize size = bench::kSubmissionSizes[state.range(0)];
    state.SetLabel(std::to_string(size.bytes / 1024) + " KB submissions");
    std::vector<std::string> mails, ders;
    for (const std::string& text : bench::SubmissionTexts(size, kMailsPerRound, 500)) {
        mails.push_back(bench::EncryptedSubmissionMail(text, static_cast<int>(mails.size()) + 1));
        ders.push_back(DerOfMail(mails.back()));
    }
    auto cert = ReadPem<X509Ptr>(certificate.Files().cert_pem, PEM_read_X509);
    auto key = ReadPem<KeyPtr>(certificate.Files().key_pem, PEM_read_PrivateKey);
    bool failed = false;
    bench::MeasurePaired(state, kMailsPerRound, {
        .prepare = nullptr,
        .operation = [&] {
            for (const std::string& mail : mails) {
                std::string copy = mail;
                mail::SmimeResult plain = mail::SmimeDecryptMailBody(copy, bench::kCompanyCertificate);
                failed |= !plain;
                benchmark::DoNotOptimize(plain.bytes.data());
            }
        },
        .baseline = [&] {
            for (const std::string& der : ders) {
                const auto* data = reinterpret_cast<const unsigned char*>(der.data());
                std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>> p7(d2i_PKCS7(nullptr, &data, static_cast<long>(der.size())));
                BioPtr out(BIO_new(BIO_s_mem()));
                failed |= !p7 || !PKCS7_decrypt(p7.get(), key.get(), cert.get(), out.get(), 0);
                benchmark::DoNotOptimize(BIO_number_written(out.get()));
            }
        },
        .clean_up = nullptr,
    });
    if (failed) state.SkipWithError("a mail could not be decrypted");
}

}  // namespace

BENCHMARK(SmimeUnwrap)->Name("S/MIME unwrap")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
