// The outcome of a file operation: the system error beside the path and the step that failed,
// so the message a user finally sees names the file and the reason.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct FileStatus {
    int error_number = 0;   // errno of the failed call; 0 on success
    std::string operation;  // "open", "lock", "read", "write", ...
    std::string path;

    bool ok() const { return error_number == 0; }
    explicit operator bool() const { return ok(); }
    // "Cannot open temp/a.txt: No such file or directory"; empty on success.
    std::string Message() const;

    static FileStatus Failure(int error_number, std::string_view operation, std::string_view path);
};

}  // namespace platform
