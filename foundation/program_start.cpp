/*
 * Runs the common start steps in a fixed order: the signal setting, argument parsing and count
 * checks, help, the folder change, then the file key. A returned value is the exit status; nullopt
 * lets the program go on with args filled.
 */
#include "foundation/program_start.h"

#include <iostream>

#include "foundation/file_key.h"
#include "platform/message_sink.h"
#include "platform/tcp_socket.h"

namespace foundation {

std::optional<int> StartProgram(int argc, const char* const* argv, const ProgramStartSpec& spec,
                                platform::ProgramArguments& args) {
    // A peer that closes its end must give a write error, not end the program.
    platform::IgnoreBrokenPipeSignal();
    args = platform::ParseProgramArguments(argc, argv, spec.flags);
    // Counts are checked only when parsing succeeded and --help was not given, so --help with
    // wrong counts still prints the help.
    if (args.error.empty() && !args.help) {
        if (args.positional.size() < spec.min_positional) {
            args.error = spec.max_positional == 1 ? "expected one argument" : "missing arguments";
        } else if (args.positional.size() > spec.max_positional) {
            // For example, with a maximum of 1 and arguments "a" and "b", the message names "b",
            // the first extra one.
            args.error = "unexpected argument " + args.positional[spec.max_positional];
        }
    }
    if (!args.error.empty()) {
        // The usage follows the error on stderr, while --help prints it on stdout.
        std::cerr << spec.name << ": " << args.error << "\n\n" << spec.usage;
        return 2;
    }
    if (args.help) {
        std::cout << spec.usage;
        return 0;
    }
    if (args.folder) {
        if (auto message = platform::EnterProgramFolder(*args.folder); !message.empty()) {
            platform::ShowMessage(message, platform::MessageKind::Error);
            return 1;
        }
    }
    // The key is read after the folder change, so it is read in the program folder.
    if (auto message = LoadFileKeySetting(); !message.empty()) {
        platform::ShowMessage(message, platform::MessageKind::Error);
        return 1;
    }
    return std::nullopt;
}

}  // namespace foundation
