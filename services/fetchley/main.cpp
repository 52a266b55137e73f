// Fetchley: downloads the form mailbox every five minutes and stores what arrives.
#include <algorithm>

#include "foundation/program_start.h"
#include "mail/paypal_page.h"
#include "platform/message_sink.h"
#include "services/fetchley/fetchley_app.h"
#include "services/fetchley/stop_request.h"

namespace {

const char kUsage[] =
    "Usage: fetchley [--folder DIR] [--once]\n"
    "\n"
    "Fetchley is the background retrieval service of the program folder (the current\n"
    "directory, or DIR). It runs an intake pass at once and then every five minutes,\n"
    "and the daily rate job at the time of the option RATETIME. SIGTERM or SIGINT\n"
    "stop it between passes. One Fetchley runs in a folder at a time.\n"
    "\n"
    "  --folder DIR  change into the program folder DIR first\n"
    "  --once        run one cycle (the intake pass, the rate job when due) and exit\n"
    "  --help        show this text\n"
    "\n"
    "This build does not download or store mail yet, and its rate job publishes no pages.\n";

}  // namespace

int main(int argc, char** argv) {
    platform::StderrMessageSink sink;
    platform::SetMessageSink(&sink);
    platform::ProgramArguments args;
    if (auto status = foundation::StartProgram(argc, argv, {"fetchley", kUsage, {"--once"}, 0, 0}, args)) return *status;
    mail::InstallPayPalPageHooks();
    fetchley::InstallStopSignals();
    const bool once = std::find(args.flags.begin(), args.flags.end(), "--once") != args.flags.end();
    fetchley::CFetchleyApp app;
    return app.InitInstance(once);
}
