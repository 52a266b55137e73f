// Fetchley: downloads the form mailbox every five minutes and stores what arrives.
#include <algorithm>
#include <utility>

#include "foundation/program_start.h"
#include "mail/paypal_page.h"
#include "platform/message_sink.h"
#include "services/fetchley/fetchley_app.h"
#include "services/fetchley/mail_intake_pass.h"
#include "services/fetchley/stop_request.h"

namespace {

const char kUsage[] =
    "Usage: fetchley [--folder DIR] [--once]\n"
    "\n"
    "Fetchley is the background retrieval service of the program folder (the current\n"
    "directory, or DIR). At once and then every five minutes it downloads the form\n"
    "mailbox, stores each submission, sends the confirmation and notification mails\n"
    "and adds every notified address to refresh.txt. Once a day, at the time of the\n"
    "option RATETIME, it runs the rate job and clears old files from temp. SIGTERM or\n"
    "SIGINT stop it between passes. One Fetchley runs in a folder at a time.\n"
    "\n"
    "  --folder DIR  change into the program folder DIR first\n"
    "  --once        run one cycle (the intake pass, the rate job when due) and exit\n"
    "  --help        show this text\n"
    "\n"
    "Uploads of attachment mails are read from the program folder. This build's rate\n"
    "job publishes no pages.\n";

}  // namespace

int main(int argc, char** argv) {
    platform::StderrMessageSink sink;
    // The sink is installed before start-up, so its messages and the service's later ones reach
    // standard error.
    platform::SetMessageSink(&sink);
    platform::ProgramArguments args;
    if (auto status = foundation::StartProgram(argc, argv, {"fetchley", kUsage, {"--once"}, 0, 0}, args)) return *status;
    mail::InstallPayPalPageHooks();
    // The stop signals are installed before the loop starts, so a SIGTERM or SIGINT during a cycle
    // stops the service before the next one.
    fetchley::InstallStopSignals();
    const bool once = std::find(args.flags.begin(), args.flags.end(), "--once") != args.flags.end();
    // The pass is declared before the app, so it outlives the app, which holds only a pointer to
    // it.
    fetchley::MailIntakePass intake;
    // The store and the rate publisher stay empty: start-up makes the ODBC store, and the rate job
    // publishes nothing.
    fetchley::FetchleyCollaborators collaborators;
    collaborators.intake = &intake;
    fetchley::CFetchleyApp app(std::move(collaborators));
    // Returns the exit status: 1 when the service cannot start or load its mail settings,
    // otherwise 0 after a stop or the single cycle.
    return app.InitInstance(once);
}
