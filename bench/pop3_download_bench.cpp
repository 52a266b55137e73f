// The POP3 download from Dovecot on loopback into "mailin%d.txt" files, beside reading the same bytes from a
// loopback socket with 64 KB reads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/loopback_sender.h"
#include "bench/paired_timing.h"
#include "bench/submission_mails.h"
#include "mail/mail_client.h"
#include "platform/tcp_socket.h"
#include "tests/support/current_folder.h"
#include "tests/support/peers.h"

namespace {

namespace fs = std::filesystem;

// Also the items count per round, so per-item counters are per mail.
constexpr int kMessagesPerRound = 50;

// The certificate, the POP3 peer and the loopback sender are static, so they are started once and
// shared by every size the benchmark runs.
void Pop3Download(benchmark::State& state) {
    static bench::CompanyCertificate certificate;
    static std::unique_ptr<test_support::Pop3Peer> peer = test_support::StartPop3Peer();
    static bench::LoopbackSender sender;
    platform::IgnoreBrokenPipeSignal();
    // DenseRange(0, 2) passes 0, 1 and 2, which index kSubmissionSizes.
    const bench::SubmissionSize size = bench::kSubmissionSizes[state.range(0)];
    state.SetLabel(std::to_string(kMessagesPerRound) + " mails of " + std::to_string(size.bytes / 1024) + " KB submissions");

    std::vector<std::string> mails;
    std::string wire;
    for (const std::string& text : bench::SubmissionTexts(size, kMessagesPerRound, 700)) {
        mails.push_back(bench::EncryptedSubmissionMail(text, static_cast<int>(mails.size()) + 1));
        // Each mail followed by CRLF, a dot and CRLF; the total length is what the baseline's
        // ReadAll must return.
        wire += mails.back() + "\r\n.\r\n";
    }
    sender.SetPayload(wire);

    test_support::TempFolder program_folder;
    test_support::ScopedCurrentFolder current(program_folder.path());
    const std::string host = peer->host + ":" + std::to_string(peer->port);
    bool failed = false;
    bench::MeasurePaired(state, kMessagesPerRound, {
        .prepare = [&] {
            for (const std::string& mail : mails) peer->Deliver(mail);
        },
        .operation = [&] {
            mail::CMailClient client;
            failed |= client.DownloadPop3Mail(peer->user, peer->password, host) != mail::kMailOk;
        },
        .baseline = [&] { failed |= sender.ReadAll() != wire.size(); },
        .clean_up = [&] {
            // A good round leaves the mailbox empty and the last file, mailin50.txt, written.
            // Every entry in the current folder is then removed so the next round starts empty.
            failed |= peer->MailCount() != 0 || !fs::exists("mailin" + std::to_string(kMessagesPerRound) + ".txt");
            for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
        },
    });
    if (failed) state.SkipWithError("the download or the baseline read failed");
}

}  // namespace

BENCHMARK(Pop3Download)->Name("POP3 download from Dovecot")->DenseRange(0, 2)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
