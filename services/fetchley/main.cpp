// Fetchley: downloads the form mailbox every five minutes and stores what arrives.
#include <cstdio>
#include <iostream>

#include "foundation/file_key.h"
#include "platform/message_sink.h"
#include "platform/program_folder.h"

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
    auto args = platform::ParseProgramArguments(argc, argv, {"--once"});
    if (!args.error.empty()) {
        std::cerr << "fetchley: " << args.error << "\n\n" << kUsage;
        return 2;
    }
    if (args.help) {
        std::cout << kUsage;
        return 0;
    }
    if (!args.positional.empty()) {
        std::cerr << "fetchley: unexpected argument " << args.positional.front() << "\n\n" << kUsage;
        return 2;
    }
    if (args.folder) {
        if (auto message = platform::EnterProgramFolder(*args.folder); !message.empty()) {
            platform::ShowMessage(message, platform::MessageKind::Error);
            return 1;
        }
    }
    if (auto message = foundation::LoadFileKeySetting(); !message.empty()) {
        platform::ShowMessage(message, platform::MessageKind::Error);
        return 1;
    }
    return 0;
}
