/*
 * Runs several programs concurrently, one thread per argument list. Each thread writes its
 * captured output and status only into its own slot of a vector that is sized before any thread
 * starts.
 */
#include "tests/support/processes_at_once.h"

#include <sstream>
#include <thread>

#include "platform/process.h"

namespace test_support {

std::vector<ProcessOutcome> RunAtOnce(const std::vector<std::vector<std::string>>& argvs, bool include_stderr) {
    // Sized up front so that no thread ever reallocates the vector while another writes to it.
    std::vector<ProcessOutcome> outcomes(argvs.size());
    std::vector<std::thread> runners;
    for (std::size_t i = 0; i < argvs.size(); ++i) {
        runners.emplace_back([&, i] {
            auto result = platform::RunProcessCapture(argvs[i], outcomes[i].output, include_stderr);
            // A program that never started reports -1, which is also the default status.
            outcomes[i].status = result.Started() ? result.exit_status : -1;
        });
    }
    for (auto& runner : runners) runner.join();
    return outcomes;
}

std::vector<std::string> OutputLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace test_support
