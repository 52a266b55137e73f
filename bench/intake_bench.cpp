// The intake pass over encrypted submissions already downloaded into "mailin%d.txt" files: decrypt, recognise
// the form, normalise, store, archive, and the notification to an SMTP sink that answers at once. Beside it,
// the plain work on the same mails: PKCS7_decrypt with the key loaded and a locked whole write of each
// record's bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/generated_store.h"
#include "bench/locked_write.h"
#include "bench/paired_timing.h"
#include "bench/pkcs7_baseline.h"
#include "bench/submission_mails.h"
#include "foundation/company_data.h"
#include "foundation/form_dbase.h"
#include "foundation/form_template.h"
#include "foundation/form_template_list.h"
#include "mail/form_email_parameters.h"
#include "mail/form_intake.h"
#include "mail/intake_progress.h"
#include "mail/plugin_host.h"
#include "mail/site_file_source.h"
#include "platform/clock.h"
#include "platform/message_sink.h"
#include "platform/tcp_socket.h"
#include "tests/support/current_folder.h"
#include "tests/support/peer_process.h"
#include "tests/support/peers.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMailsPerRound = 20;
constexpr const char* kForm = "Bench";

// A loopback port bound but never listening: the pass's POP3 download is refused at once, so the pass goes
// straight to the mailin files (the download has its own row).
class RefusingPort {
public:
    RefusingPort() { fd_ = test_support::BindLoopbackSocket(port_); }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The generated form's page: one text field per name.
std::string FormPage(int fields) {
    std::string page = "<html><body><form method=\"POST\">\n";
    for (const std::string& name : bench::FormFieldNames(fields)) {
        page += "<input type=\"text\" name=\"" + name + "\">\n";
    }
    return page + "</form></body></html>\n";
}

// A program folder with the one form of the submissions and the mail settings of the pass.
void LayOutProgramFolder(int fields, mail::CFormEmailParameters& settings, int pop3_port, int smtp_port) {
    for (const char* folder : {"srchtm", "Config", "data"}) fs::create_directories(folder);
    bench::WriteWholeFileOrThrow(fs::path("srchtm") / (std::string(kForm) + ".htm"), FormPage(fields));
    foundation::CHtmlFormTemplate form;
    form.name_field = "First_Name";
    form.contact_field = "First_Name";
    form.email_field = "Email";
    if (!form.SaveConfig(kForm)) throw std::runtime_error("cannot save the form's configuration");
    settings.FormPop3Server = "127.0.0.1:" + std::to_string(pop3_port);
    settings.FormAddress = "forms@example.test";
    settings.FormUser = "forms";
    settings.FormPassword = "unused";
    settings.SmtpServer = "127.0.0.1";
    settings.SmtpPort = smtp_port;
    settings.GeneralAddress = "office@example.test";
    settings.UseSmime = true;
    settings.CertificateName = bench::kCompanyCertificate;
    if (!settings.Save()) throw std::runtime_error("cannot save the mail settings");
}

// The mails as the download leaves them: each with the POP3 closing line.
void WriteMailinFiles(const std::vector<std::string>& mails) {
    for (std::size_t i = 0; i < mails.size(); ++i) {
        const std::string& mail = mails[i];
        bench::WriteWholeFileOrThrow("mailin" + std::to_string(i + 1) + ".txt",
                                     mail + (mail.ends_with("\r\n") ? "" : "\r\n") + ".\r\n");
    }
}

std::vector<fs::path> EntriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    if (!fs::exists(folder)) return entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::size_t MailinFilesLeft() {
    std::size_t left = 0;
    for (const fs::path& entry : EntriesOf(".")) left += entry.filename().string().starts_with("mailin");
    return left;
}

std::size_t SinkMails(const test_support::SmtpPeer& sink) {
    std::size_t mails = 0;
    for (const fs::path& entry : EntriesOf(sink.Spool())) mails += entry.extension() == ".eml";
    return mails;
}

// What a round leaves: the stored records, their archive copies and the baseline's files.
void RemoveRoundOutput() {
    for (const fs::path& record : EntriesOf(fs::path("data") / kForm)) fs::remove_all(record);
    fs::remove_all("archive");
    fs::remove_all("baseline");
    fs::create_directories("baseline");
}

void IntakeOfSubmissions(benchmark::State& state) {
    static bench::CompanyCertificate certificate;
    static std::unique_ptr<test_support::SmtpPeer> sink = test_support::StartSmtpPeer(false);
    static RefusingPort no_pop3;
    platform::IgnoreBrokenPipeSignal();
    const bench::SubmissionSize size = bench::kSubmissionSizes[state.range(0)];
    state.SetLabel(std::to_string(kMailsPerRound) + " mails of " + std::to_string(size.bytes / 1024) +
                   " KB submissions");

    std::vector<std::string> mails, ders;
    for (const std::string& text : bench::SubmissionTexts(size, kMailsPerRound, 900)) {
        mails.push_back(bench::EncryptedSubmissionMail(text, static_cast<int>(mails.size()) + 1));
        ders.push_back(bench::DerOfMail(mails.back()));
    }
    const bench::LoadedKey key(certificate.Files());

    test_support::TempFolder program;
    test_support::ScopedCurrentFolder current(program.path());
    // Every pause the pass may take (a busy lock, a retry) passes at once; the certificate is valid now.
    platform::FakeClock clock(std::chrono::system_clock::now());
    platform::ScopedClock scoped_clock(clock);
    platform::RecordingMessageSink messages;
    platform::ScopedMessageSink scoped_messages(messages);
    mail::CFormEmailParameters settings;
    LayOutProgramFolder(size.fields, settings, no_pop3.port(), sink->port);

    // Made once, as Fetchley makes them at its start.
    foundation::CHtmlFormTemplateList forms;
    foundation::LoadFormCatalogue(forms);
    foundation::CCompanyData company;
    company.Load();
    foundation::CFormDBase store;
    mail::PluginHost plugins(mail::PluginHostSettings{fs::current_path(), {}, {}});
    test_support::TempFolder site;
    mail::LocalFolderSiteFileSource site_files(site.path());
    mail::NoIntakeProgress progress;
    // Fetchley's pass: no CSV export, mails with an upload not yet on the site kept.
    mail::FormIntakeContext context{.forms = forms,
                                    .store = store,
                                    .company = company,
                                    .plugins = plugins,
                                    .site_files = site_files,
                                    .progress = progress,
                                    .export_csv = false,
                                    .keep_mail_without_upload = true};
    auto run_pass = [&] { settings.ReceiveFormMail(context); };

    // One untimed pass proves the road and gives the baseline the bytes of the records as stored.
    RemoveRoundOutput();
    WriteMailinFiles(mails);
    const std::size_t sink_before = SinkMails(*sink);
    run_pass();
    std::vector<std::string> records;
    for (const fs::path& record : EntriesOf(fs::path("data") / kForm)) {
        records.push_back(test_support::ReadFileBytes(record / "app.txt"));
    }
    const std::size_t archived = EntriesOf("archive").size();
    if (MailinFilesLeft() != 0 || records.size() != mails.size() || archived != mails.size() ||
        SinkMails(*sink) - sink_before != mails.size() || !messages.messages.empty()) {
        state.SkipWithError("the pass did not store, archive and notify every mail");
        return;
    }
    RemoveRoundOutput();

    bool failed = false;
    std::string plain;
    bench::MeasurePaired(state, kMailsPerRound, {
        .prepare = [&] { WriteMailinFiles(mails); },
        .operation = run_pass,
        .baseline = [&] {
            for (std::size_t i = 0; i < ders.size(); ++i) {
                failed |= !key.Decrypt(ders[i], plain);
                bench::LockedWholeWrite("baseline/" + std::to_string(i + 1) + ".txt", records[i]);
            }
        },
        .clean_up = [&] {
            failed |= MailinFilesLeft() != 0 || EntriesOf(fs::path("data") / kForm).size() != mails.size();
            RemoveRoundOutput();
        },
    });
    if (failed) state.SkipWithError("a round left a mail unstored or a baseline decryption failed");
}

}  // namespace

BENCHMARK(IntakeOfSubmissions)->Name("intake from mailin files")->DenseRange(0, 2)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
