#include "mail/mailin_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_lock.h"
#include "platform/folders.h"

namespace mail {
namespace {

constexpr std::string_view kMailinPattern = "mailin*.txt";

std::string MailinName(int number) { return "mailin" + std::to_string(number) + ".txt"; }

// Links a locked unnamed file under the first free name: 1 linked, 0 every name taken, -1 not possible here.
int LinkUnderFirstFreeName(const platform::FileHandle& file, std::string& name) {
    std::string source = "/proc/self/fd/" + std::to_string(file.fd());
    for (int number = 1; number <= kMailinFileLimit; ++number) {
        name = MailinName(number);
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 1;
        if (errno != EEXIST) return -1;
    }
    return 0;
}

}  // namespace

bool MailinFile::WriteAll(std::string_view bytes) { return file_.WriteAll(bytes).ok() && fsync(file_.fd()) == 0; }

bool MailinFile::ReadAll(std::string& bytes) {
    bytes.clear();
    return file_.SeekToStart().ok() && file_.ReadToEnd(bytes).ok();
}

void MailinFile::Remove() {
    if (!file_.IsOpen()) return;
    unlink(name_.c_str());
    file_.Close();
}

std::optional<MailinFile> CreateNextMailinFile() {
    platform::FileStatus status;
    // Locked before it has a name: the intake can never open a file that is still being written.
    platform::FileHandle unnamed = platform::FileHandle::Open(".", O_TMPFILE | O_RDWR, status);
    if (unnamed.IsOpen() && platform::TryLockWholeFile(unnamed, platform::LockKind::Exclusive).ok()) {
        std::string name;
        int linked = LinkUnderFirstFreeName(unnamed, name);
        if (linked == 1) return MailinFile(std::move(unnamed), name);
        if (linked == 0) return std::nullopt;
    }
    // Folders without unnamed files: create exclusively (two programs never get one name), then lock at once.
    for (int number = 1; number <= kMailinFileLimit; ++number) {
        std::string name = MailinName(number);
        platform::FileHandle file = platform::FileHandle::Open(name, O_CREAT | O_EXCL | O_RDWR, status);
        if (!file.IsOpen()) continue;
        if (platform::TryLockWholeFile(file, platform::LockKind::Exclusive).ok()) return MailinFile(std::move(file), name);
    }
    return std::nullopt;
}

std::optional<MailinFile> OpenNextMailinFile(MailinFileCursor& cursor, std::string& name) {
    if (!cursor.listed) {
        std::vector<platform::FolderEntry> entries;
        platform::ListFolder("", kMailinPattern, entries);
        cursor.names.clear();
        for (const auto& entry : entries) {
            if (!entry.is_folder) cursor.names.push_back(entry.name);
        }
        cursor.next = 0;
        cursor.listed = true;
    }
    while (cursor.next < cursor.names.size()) {
        const std::string& candidate = cursor.names[cursor.next++];
        if (candidate.starts_with(".")) continue;
        platform::FileStatus status;
        platform::FileHandle file = platform::FileHandle::Open(candidate, O_RDWR, status);
        if (!file.IsOpen() || !platform::TryLockWholeFile(file, platform::LockKind::Exclusive).ok()) continue;
        // A file removed by another program between our open and our lock has no links left.
        struct stat info{};
        if (fstat(file.fd(), &info) != 0 || info.st_nlink == 0 || !S_ISREG(info.st_mode)) continue;
        name = candidate;
        return MailinFile(std::move(file), candidate);
    }
    cursor = MailinFileCursor{};
    name.clear();
    return std::nullopt;
}

int CountMailinFiles() {
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder("", kMailinPattern, entries);
    return static_cast<int>(entries.size());
}

}  // namespace mail
