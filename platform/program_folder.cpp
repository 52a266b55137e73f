/*
 * Parses the command-line options that every program shares, and changes into the program folder.
 * The parser walks argv from index 1. At the first word it cannot use, it stops with `error` set
 * and keeps whatever fields it filled before that word.
 */
#include "platform/program_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

ProgramArguments ParseProgramArguments(int argc, const char* const* argv,
                                       const std::vector<std::string>& known_flags) {
    ProgramArguments result;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Empty words, words not starting with '-', a lone "-", and every word after "--" are
        // positional. For example, "prog -- --x" gives the positional word "--x".
        if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
            result.positional.push_back(arg);
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--folder") {
            if (i + 1 >= argc) {
                result.error = "--folder needs the program folder";
                return result;
            }
            result.folder = argv[++i];
        } else if (arg.starts_with("--folder=")) {
            // substr(9) skips the nine characters of "--folder=". A bare "--folder=" gives an
            // empty folder, which EnterProgramFolder refuses.
            result.folder = arg.substr(9);
        } else if (std::find(known_flags.begin(), known_flags.end(), arg) != known_flags.end()) {
            result.flags.push_back(arg);
        } else {
            result.error = "Unknown option " + arg;
            return result;
        }
    }
    return result;
}

std::string EnterProgramFolder(const std::string& folder) {
    if (folder.empty()) return "The program folder name is empty.";
    if (chdir(folder.c_str()) != 0) {
        return "Cannot use the program folder " + folder + ": " + std::strerror(errno);
    }
    return {};
}

}  // namespace platform
