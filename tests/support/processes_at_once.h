// Several second processes started together, for tests of what two programs do to one folder at once.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct ProcessOutcome {
    int status = -1;     // exit status; -1 when the program could not start
    std::string output;  // standard output (and standard error when asked)
};

// Starts every argument list at once and waits for all of them; outcomes in the order given.
std::vector<ProcessOutcome> RunAtOnce(const std::vector<std::vector<std::string>>& argvs, bool include_stderr = false);

// The lines of a text, without their LF.
std::vector<std::string> OutputLines(const std::string& output);

}  // namespace test_support
