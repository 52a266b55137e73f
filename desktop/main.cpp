// Quillet: the desktop program of the office staff.
#include <iostream>

#include <wx/app.h>

#include "desktop/quillet_app.h"
#include "foundation/program_start.h"
#include "mail/paypal_page.h"
#include "platform/message_sink.h"

// Registers the application class without defining main, so main below can handle arguments before
// wxWidgets starts.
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
    // No window exists yet: start-up messages go to standard error.
    platform::ProgramArguments args;
    // A status means start-up has already decided the exit code, as for --help or a bad argument,
    // and the window is never opened.
    if (auto status = foundation::StartProgram(argc, argv, {"quillet", kUsage, {}, 0, 0}, args)) return *status;
    mail::InstallPayPalPageHooks();
    // wxWidgets sees only the program name, so it does not parse options such as --folder that
    // StartProgram has already used.
    int wx_argc = 1;
    char* wx_argv[] = {argv[0], nullptr};
    return wxEntry(wx_argc, wx_argv);
}
