/*
 * Picks free names for archive, loan-application and FNMA files by creating each candidate
 * exclusively, so a name counts as taken once its file exists. CreateExclusive reports whether a
 * file was created, the name was taken (EEXIST) or creation failed for another reason.
 * CreateFirstFreeNumbered walks the numbered candidates, skipping taken names and stopping at the
 * first other failure. The public makers build a stem from a folder and hand it over; the archive
 * and loan makers create their folder first, the FNMA maker does not.
 */
#include "mail/intake_file_names.h"

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "foundation/program_options.h"
#include "platform/clock.h"
#include "platform/file_handle.h"
#include "platform/folders.h"
#include "platform/path_names.h"

namespace mail {
namespace {

// Taken means another file already holds the name, so the next number is worth trying; Refused is
// any other failure and ends the search.
enum class Creation { Created, Taken, Refused };

// Creates the file only when the name is free; O_NOFOLLOW refuses a link planted under the name.
Creation CreateExclusive(const std::string& path, std::string_view content) {
    platform::FileStatus status;
    platform::FileHandle file = platform::FileHandle::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, status);
    if (!status) return status.error_number == EEXIST ? Creation::Taken : Creation::Refused;
    // Empty content creates the file without writing to it, which is what the archive maker asks
    // for.
    if (!content.empty() && !file.WriteAll(content).ok()) return Creation::Refused;
    return Creation::Created;
}

// The first of "<stem><first>.<ext>", "<stem><first + 1>.<ext>", ... that could be created, or an empty path
// when none of `count` names is free or creating one failed for another reason.
std::string CreateFirstFreeNumbered(const std::string& stem, int first, int count, std::string_view extension,
                                    std::string_view content) {
    // Example: with stem "loanapps/app", first 0 and count 10000, app0.txt up to app9999.txt are
    // tried; if app0.txt and app1.txt exist, "loanapps/app2.txt" is returned.
    for (int n = first; n < first + count; ++n) {
        std::string path = stem + std::to_string(n) + "." + std::string(extension);
        switch (CreateExclusive(path, content)) {
            case Creation::Created:
                return path;
            case Creation::Taken:
                continue;
            case Creation::Refused:
                return {};
        }
    }
    return {};
}

std::string LoanAppsFolder() {
    foundation::CProgramOptions options;
    std::string folder;
    // A negative result from GetOption and an empty value both fall back to the default folder.
    if (options.GetOption(kLoanAppsOption, folder) < 0 || folder.empty()) folder = kDefaultLoanAppsFolder;
    return folder;
}

}  // namespace

std::string MakeArchiveFileName(std::string_view folder) {
    if (!platform::MakeFolder(folder)) return {};
    std::time_t now = static_cast<std::time_t>(platform::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // tm_mon counts from 0 and tm_year from 1900, so tm_mon 2, tm_mday 5, tm_year 126 print as
    // "03-05-26" ahead of the time.
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d-%02d-%02d-%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return CreateFirstFreeNumbered(std::string(folder) + "/" + stamp + "-", 1, 99999, "txt", {});
}

std::string MakeLoanAppFileName() {
    std::string folder = LoanAppsFolder();
    if (!platform::MakeFolder(folder)) return {};
    // Each loan file is created already holding CR LF, so an existing loan file is never empty.
    return CreateFirstFreeNumbered(folder + "/app", 0, kMaxLoanAppFiles, "txt", "\r\n");
}

std::string MakeFnmaFileName(std::string_view fnma_folder, std::string_view value) {
    // The FNMA folder is not made here, so it must already exist for any name to be created.
    std::string stem = std::string(fnma_folder) + "/" + platform::MakeSafeFileName(value) + "-";
    return CreateFirstFreeNumbered(stem, 0, kMaxFnmaFiles, "fnm", "\r\n");
}

}  // namespace mail
