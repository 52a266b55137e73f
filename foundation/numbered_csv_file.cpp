/*
 * Picks a free export name by trying csv/<base>-0.csv, -1, and so on, letting the exclusive create
 * decide which number is free, after StaysInFolder rejects base names that could reach outside the
 * folder.
 */
#include "foundation/numbered_csv_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/folders.h"

namespace foundation {
namespace {

bool StaysInFolder(std::string_view base_name) {
    if (base_name.empty() || base_name == "." || base_name == "..") return false;
    for (char c : base_name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    }
    return true;
}

}  // namespace

bool CreateNumberedCsvFile(std::string& full_path, std::string_view base_name) {
    full_path.clear();
    if (!StaysInFolder(base_name)) return false;
    if (!platform::MakeFolder(kCsvFolder).ok()) return false;
    for (int n = 0; n < kMaxCsvFileNumbers; ++n) {
        std::string path = std::string(kCsvFolder) + "/" + std::string(base_name) + "-" + std::to_string(n) + ".csv";
        // O_EXCL makes the existence check and the creation one step, and O_NOFOLLOW refuses a
        // symbolic link at that name; EEXIST moves on to the next number.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool written = write(fd, "\r\n", 2) == 2;
        close(fd);
        if (!written) return false;
        std::error_code error;
        // kCsvFolder is relative, so the path is made absolute against the current folder.
        full_path = std::filesystem::absolute(path, error).string();
        return !error;
    }
    return false;
}

}  // namespace foundation
