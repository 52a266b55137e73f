/*
 * Serves uploads from a local folder. Fetch reads a whole regular file by a plain name and Remove
 * deletes it. IsPlainName gates both, so no name reaches outside the folder.
 */
#include "mail/site_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace mail {

namespace {

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

SiteFileFetch LocalFolderSiteFileSource::Fetch(const std::string& name) {
    if (!IsPlainName(name)) return {kSiteFileNotFound, {}};
    const std::string path = (folder_ / name).string();
    // O_NOFOLLOW and fstat on the open file: a link or anything but a regular file is never read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // O_NOFOLLOW gives ELOOP for a link, so a link counts as not found. O_NONBLOCK keeps a FIFO
    // from blocking the open before fstat turns it away.
    if (fd < 0) return {errno == ENOENT || errno == ELOOP ? kSiteFileNotFound : kSiteFileDownloadFailed, {}};
    SiteFileFetch fetch{kSiteFileFetched, {}};
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        fetch.code = kSiteFileDownloadFailed;
    } else if (!S_ISREG(status.st_mode)) {
        fetch.code = kSiteFileNotFound;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) {
                fetch.bytes.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                fetch.code = kSiteFileDownloadFailed;
                break;
            }
        }
    }
    close(fd);
    // A read that failed partway leaves no partial bytes behind.
    if (fetch.code != kSiteFileFetched) fetch.bytes.clear();
    return fetch;
}

bool LocalFolderSiteFileSource::Remove(const std::string& name) {
    if (!IsPlainName(name)) return false;
    std::error_code error;
    std::filesystem::remove(folder_ / name, error);
    // A file that is already gone raises no error here, so it also counts as removed.
    return !error;
}

}  // namespace mail
