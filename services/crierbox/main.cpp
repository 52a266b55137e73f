// Crierbox: mails one campaign (or one test mail) and exits.
#include <iostream>
#include <string>

#include "foundation/program_start.h"
#include "platform/message_sink.h"

namespace {

const char kUsage[] =
    "Usage: crierbox [--folder DIR] CAMPAIGN\n"
    "       crierbox [--folder DIR] \"CAMPAIGN<TAB>NAME<TAB>ADDRESS<TAB>\"\n"
    "\n"
    "Crierbox sends the email campaign CAMPAIGN of the program folder (the current\n"
    "directory, or DIR) to its submitters; the TAB-separated form sends one test\n"
    "mail to NAME at ADDRESS.\n"
    "\n"
    "  --folder DIR  change into the program folder DIR first\n"
    "  --help        show this text\n"
    "\n"
    "This build sends nothing yet: it prints the command line it received.\n";

// Each tab is shown as "<TAB>", so "Spring\tAnn\tx\t" prints as "Spring<TAB>Ann<TAB>x<TAB>", the
// form the usage text gives.
std::string Printable(const std::string& text) {
    std::string result;
    for (char c : text) result += (c == '\t') ? std::string("<TAB>") : std::string(1, c);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    platform::StderrMessageSink sink;
    // Messages from start-up onward go to standard error.
    platform::SetMessageSink(&sink);
    platform::ProgramArguments args;
    // When start-up returns a status, main exits with it and reads no arguments.
    if (auto status = foundation::StartProgram(argc, argv, {"crierbox", kUsage, {}, 1, 1}, args)) return *status;
    const std::string& command_line = args.positional.front();
    // Any tab in the argument selects the test-mail form; without one the argument is taken as a
    // campaign name.
    bool test_mail = command_line.find('\t') != std::string::npos;
    std::cout << (test_mail ? "test mail: " : "campaign: ") << Printable(command_line) << "\n";
    return 0;
}
