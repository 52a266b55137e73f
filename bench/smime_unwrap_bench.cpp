// The unwrap of received S/MIME submissions (certificate folder, base64, PKCS#7) beside PKCS7_decrypt
// with the key already loaded, on the same mails.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/paired_timing.h"
#include "bench/pkcs7_baseline.h"
#include "bench/submission_mails.h"
#include "mail/smime.h"

namespace {

constexpr int kMailsPerRound = 20;

void SmimeUnwrap(benchmark::State& state) {
    // Static, so the certificate folder and PKCS#12 file are made once and shared by all three
    // sizes.
    static bench::CompanyCertificate certificate;
    const bench::SubmissionSize size = bench::kSubmissionSizes[state.range(0)];
    state.SetLabel(std::to_string(size.bytes / 1024) + " KB submissions");
    std::vector<std::string> mails, ders;
    // The fixed seed 500 gives the same mail texts every run.
    for (const std::string& text : bench::SubmissionTexts(size, kMailsPerRound, 500)) {
        mails.push_back(bench::EncryptedSubmissionMail(text, static_cast<int>(mails.size()) + 1));
        ders.push_back(bench::DerOfMail(mails.back()));
    }
    // The key is loaded before timing, so the baseline measures only PKCS7_decrypt.
    const bench::LoadedKey key(certificate.Files());
    std::string decrypted;
    bool failed = false;
    bench::MeasurePaired(state, kMailsPerRound, {
        .prepare = nullptr,
        .operation = [&] {
            for (const std::string& mail : mails) {
                // Each call gets a fresh copy, so every round starts from the same stored mail
                // whatever the call does to its argument.
                std::string copy = mail;
                mail::SmimeResult plain = mail::SmimeDecryptMailBody(copy, bench::kCompanyCertificate);
                failed |= !plain;
                benchmark::DoNotOptimize(plain.bytes.data());
            }
        },
        .baseline = [&] {
            for (const std::string& der : ders) {
                failed |= !key.Decrypt(der, decrypted);
                benchmark::DoNotOptimize(decrypted.data());
            }
        },
        .clean_up = nullptr,
    });
    // Failures from any round are reported only after timing, which keeps the loops free of
    // branches out.
    if (failed) state.SkipWithError("a mail could not be decrypted");
}

}  // namespace

// DenseRange(0, 2) indexes the three entries of kSubmissionSizes.
BENCHMARK(SmimeUnwrap)->Name("S/MIME unwrap")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
