// Fetchley: downloads the form mailbox every five minutes and stores what arrives.
#include <iostream>

#include "foundation/program_start.h"
#include "platform/message_sink.h"

namespace {

const char kUsage[] =
    "Usage: fetchley [--folder DIR] [--once]\n"
    "\n"
    "Fetchley is the background retrieval service of the program folder (the current\n"
    "directory, or DIR).\n"
    "\n"
    "  --folder DIR  change into the program folder DIR first\n"
    "  --once        run one pass and exit\n"
    "  --help        show this text\n"
    "\n"
    "This build does not download, store or publish anything yet: it checks the\n"
    "program folder and exits.\n";

}  // namespace

int main(int argc, char** argv) {
    platform::StderrMessageSink sink;
    platform::SetMessageSink(&sink);
    platform::ProgramArguments args;
    if (auto status = foundation::StartProgram(argc, argv, {"fetchley", kUsage, {"--once"}, 0, 0}, args)) return *status;
    return 0;
}
