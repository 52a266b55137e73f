// CExtProcess: an outside program started by a button or command, which can later be asked whether it still
// runs and be ended.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace foundation {

class CExtProcess {
public:
    // How long an ended program has to leave after SIGTERM before it is killed.
    static constexpr std::chrono::seconds kTerminateGrace{5};

    CExtProcess() = default;
    // Ends the program when the terminate-on-destroy flag is set; otherwise it is reaped when it ends.
    virtual ~CExtProcess();
    CExtProcess(const CExtProcess&) = delete;
    CExtProcess& operator=(const CExtProcess&) = delete;

    // Starts the program file (a path in quotation marks loses them) with no arguments, in a session of its
    // own. False with last error 0 when the file does not exist; false with the start's errno when it could
    // not be started (EACCES for a file without execute permission).
    bool Start(std::string_view program_path);
    // Our child has not ended yet.
    bool IsStillRunning();
    // SIGTERM, and SIGKILL when it has not ended after the grace time (on the platform clock); then reaped.
    void TerminateIfRunning();

    int LastError() const { return last_error_; }
    pid_t ProcessId() const { return process_id_; }
    const std::string& ProgramFileName() const { return program_file_name_; }

    bool terminate_on_destroy = false;

private:
    int last_error_ = 0;
    pid_t process_id_ = 0;
    std::string program_file_name_;
};

}  // namespace foundation
