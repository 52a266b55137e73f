/*
 * Builds failure records and turns one into a sentence; a status whose error_number is 0 means
 * success and has no message.
 */
#include "platform/file_status.h"

#include <cstring>

namespace platform {

std::string FileStatus::Message() const {
    if (ok()) return {};
    return "Cannot " + operation + " " + path + ": " + std::strerror(error_number);
}

FileStatus FileStatus::Failure(int error_number, std::string_view operation, std::string_view path) {
    FileStatus status;
    status.error_number = error_number;
    status.operation = operation;
    status.path = path;
    return status;
}

}  // namespace platform
