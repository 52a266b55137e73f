// The program folder is the current directory; `--folder DIR` moves into it first.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProgramArguments {
    std::optional<std::string> folder;  // --folder DIR
    bool help = false;                  // --help or -h
    std::vector<std::string> flags;     // other "--name" options, in order
    std::vector<std::string> positional;
    std::string error;                  // set when the arguments cannot be understood
};

// Splits argv into the options every program shares and the rest.
// `known_flags` are the program's own switches (e.g. "--once"); any other "--" word is an error.
ProgramArguments ParseProgramArguments(int argc, const char* const* argv,
                                       const std::vector<std::string>& known_flags);

// Changes into the program folder. Returns an empty string on success, or the message to show.
std::string EnterProgramFolder(const std::string& folder);

}  // namespace platform
