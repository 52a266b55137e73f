/*
 * Claims a fresh working file in "temp" by trying temp/src0.<ext>, temp/src1.<ext> and so on,
 * creating the first name that does not exist yet. The exclusive create is what takes the name.
 * The file is then locked, given CR LF as content, unlocked, closed, and its path returned.
 */
#include "foundation/working_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/folders.h"

namespace foundation {
namespace {

std::string CreateWorkingFile(std::string_view extension) {
    // When the folder cannot be made, no name is tried and the result is empty.
    if (!platform::MakeFolder("temp")) return {};
    for (int n = 0; n < kMaxWorkingFileNames; ++n) {
        std::string path = "temp/src" + std::to_string(n) + "." + std::string(extension);
        platform::FileStatus status;
        // O_EXCL makes the name ours alone; O_NOFOLLOW refuses a link planted under it.
        platform::FileHandle file =
            platform::FileHandle::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, status);
        if (!status) {
            // An existing name moves on to the next number; any other open error ends the search
            // with an empty path.
            if (status.error_number == EEXIST) continue;
            return {};  // the folder refuses every name alike
        }
        // A created file whose lock cannot be had is passed over, and the next number is tried.
        if (!platform::TryLockWholeFile(file, platform::LockKind::Exclusive)) continue;
        bool written = file.WriteAll("\r\n").ok();
        platform::UnlockWholeFile(&file);
        file.Close();
        // The new file is removed when its CR LF could not be written, so the call returns no
        // path.
        if (!written) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    // All kMaxWorkingFileNames numbers are taken.
    return {};
}

}  // namespace

std::string CreateTempHtmlFile() { return CreateWorkingFile("htm"); }

std::string CreateTempFile(std::string_view extension) { return CreateWorkingFile(extension); }

}  // namespace foundation
