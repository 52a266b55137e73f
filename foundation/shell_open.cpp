/*
 * Starts a program, or opens a file, as a detached process from an argument list. A name ending in
 * ".exe" in any case loses that suffix and is looked up as an executable beside the running
 * program, then in the working folder. Any other name goes to xdg-open. A start counts as
 * successful when StartDetachedProcess returns no value.
 */
#include "foundation/shell_open.h"

#include <filesystem>
#include <unistd.h>

#include "platform/ascii_case.h"
#include "platform/process.h"

namespace foundation {
namespace {

constexpr std::string_view kProgramSuffix = ".exe";

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    // The file must be a regular file that this process may execute.
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// The program beside the running one, else the one in the working folder; empty when neither exists.
std::string FindProgram(std::string_view name) {
    // A name with a slash is used as given, relative to the working folder. An empty name finds
    // nothing.
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return IsExecutableFile(std::filesystem::path(name)) ? std::string(name) : std::string();
    }
    std::error_code error;
    // /proc/self/exe names the running program. If reading it fails, only the working folder is
    // tried.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = self.parent_path() / name;
        if (IsExecutableFile(beside)) return beside.string();
    }
    auto here = std::filesystem::current_path(error) / name;
    if (!error && IsExecutableFile(here)) return here.string();
    return {};
}

}  // namespace

bool ShellOpenInWorkingDirectory(std::string_view file, const std::vector<std::string>& parameters) {
    if (file.empty()) return false;
    std::vector<std::string> argv;
    // "Loan.EXE" searches for "Loan". A name of exactly ".exe" is not longer than the suffix, so
    // it goes to xdg-open.
    if (file.size() > kProgramSuffix.size() &&
        platform::EqualsNoCase(file.substr(file.size() - kProgramSuffix.size()), kProgramSuffix)) {
        std::string program = FindProgram(file.substr(0, file.size() - kProgramSuffix.size()));
        if (program.empty()) return false;
        argv.push_back(program);
        argv.insert(argv.end(), parameters.begin(), parameters.end());
    } else {
        // Parameters are passed only to programs, never to xdg-open.
        argv = {"xdg-open", std::string(file)};
    }
    return !platform::StartDetachedProcess(argv).has_value();
}

}  // namespace foundation
