// Quillet: the desktop program of the office staff.
#include <iostream>

#include <wx/app.h>

#include "desktop/quillet_app.h"
#include "foundation/file_key.h"
#include "platform/message_sink.h"
#include "platform/program_folder.h"

wxIMPLEMENT_APP_NO_MAIN(desktop::CQuilletApp);

namespace {

const char kUsage[] =
    "Usage: quillet [--folder DIR]\n"
    "\n"
    "Quillet is the desktop program of the program folder (the current directory,\n"
    "or DIR). It needs a display.\n"
    "\n"
    "  --folder DIR  change into the program folder DIR first\n"
    "  --help        show this text\n"
    "\n"
    "This build opens the empty main window only; closing it ends the program.\n";

}  // namespace

int main(int argc, char** argv) {
    auto args = platform::ParseProgramArguments(argc, argv, {});
    if (!args.error.empty()) {
        std::cerr << "quillet: " << args.error << "\n\n" << kUsage;
        return 2;
    }
    if (args.help) {
        std::cout << kUsage;
        return 0;
    }
    if (!args.positional.empty()) {
        std::cerr << "quillet: unexpected argument " << args.positional.front() << "\n\n" << kUsage;
        return 2;
    }
    if (args.folder) {
        // No window exists yet, so the message goes to standard error.
        if (auto message = platform::EnterProgramFolder(*args.folder); !message.empty()) {
            platform::ShowMessage(message, platform::MessageKind::Error);
            return 1;
        }
    }
    if (auto message = foundation::LoadFileKeySetting(); !message.empty()) {
        platform::ShowMessage(message, platform::MessageKind::Error);
        return 1;
    }
    int wx_argc = 1;
    char* wx_argv[] = {argv[0], nullptr};
    return wxEntry(wx_argc, wx_argv);
}
