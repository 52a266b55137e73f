// The start every program shares: its arguments, --help, the program folder and the file key setting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_folder.h"

namespace foundation {

struct ProgramStartSpec {
    const char* name;                       // as in messages: "fetchley"
    const char* usage;                      // the --help text
    std::vector<std::string> flags;         // the program's own switches, e.g. "--once"
    std::size_t min_positional = 0;
    std::size_t max_positional = 0;
};

// Parses argv into `args`, prints the help or an argument error, changes into the program folder and reads
// the file key setting. Returns the exit status when the program must end now (0 after --help, 2 for wrong
// arguments, 1 when the folder or the key cannot be used); the messages go to the current message sink.
std::optional<int> StartProgram(int argc, const char* const* argv, const ProgramStartSpec& spec,
                                platform::ProgramArguments& args);

}  // namespace foundation
