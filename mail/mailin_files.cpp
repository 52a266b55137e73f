#include "mail/mailin_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii_case.h"

namespace mail {
namespace {

// TODO(file layer): use platform::TryLockWholeFile, ListFolder and MatchesWildcard once they are on main.
bool TryLockExclusive(int fd) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool IsMailinName(std::string_view name) {
    return name.size() >= 10 && platform::EqualsNoCase(name.substr(0, 6), "mailin") &&
           platform::EqualsNoCase(name.substr(name.size() - 4), ".txt");
}

std::vector<std::string> ListMailinNames() {
    std::vector<std::string> names;
    DIR* folder = opendir(".");
    if (!folder) return names;
    while (dirent* entry = readdir(folder)) {
        if (IsMailinName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int order = platform::CompareNoCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

std::string MailinName(int number) { return "mailin" + std::to_string(number) + ".txt"; }

// Links a locked unnamed file under the first free name; -1 when the folder cannot hold unnamed files.
int LinkUnderFirstFreeName(int fd, std::string& name) {
    std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int number = 1; number <= kMailinFileLimit; ++number) {
        name = MailinName(number);
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 1;
        if (errno != EEXIST) return -1;
    }
    return 0;
}

}  // namespace

MailinFile::~MailinFile() {
    if (fd_ >= 0) close(fd_);
}

bool MailinFile::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return fsync(fd_) == 0;
}

bool MailinFile::ReadAll(std::string& bytes) {
    bytes.clear();
    if (lseek(fd_, 0, SEEK_SET) != 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void MailinFile::Remove() {
    if (fd_ < 0) return;
    unlink(name_.c_str());
    close(fd_);
    fd_ = -1;
}

std::optional<MailinFile> CreateNextMailinFile() {
    // Locked before it has a name: the intake can never open a file that is still being written.
    int fd = open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        std::string name;
        if (TryLockExclusive(fd)) {
            int linked = LinkUnderFirstFreeName(fd, name);
            if (linked == 1) return MailinFile(fd, name);
            if (linked == 0) {
                close(fd);
                return std::nullopt;
            }
        }
        close(fd);
    }
    // Folders without unnamed files: create exclusively, then lock at once.
    for (int number = 1; number <= kMailinFileLimit; ++number) {
        std::string name = MailinName(number);
        fd = open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        if (TryLockExclusive(fd)) return MailinFile(fd, name);
        close(fd);
    }
    return std::nullopt;
}

std::optional<MailinFile> OpenNextMailinFile(MailinFileCursor& cursor, std::string& name) {
    if (!cursor.listed) {
        cursor.names = ListMailinNames();
        cursor.next = 0;
        cursor.listed = true;
    }
    while (cursor.next < cursor.names.size()) {
        const std::string& candidate = cursor.names[cursor.next++];
        if (candidate.starts_with(".")) continue;
        int fd = open(candidate.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status{};
        // A file removed by another program between our open and our lock has no links left.
        if (!TryLockExclusive(fd) || fstat(fd, &status) != 0 || status.st_nlink == 0 || !S_ISREG(status.st_mode)) {
            close(fd);
            continue;
        }
        name = candidate;
        return MailinFile(fd, candidate);
    }
    cursor = MailinFileCursor{};
    name.clear();
    return std::nullopt;
}

int CountMailinFiles() { return static_cast<int>(ListMailinNames().size()); }

}  // namespace mail
