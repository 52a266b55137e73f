// Where the intake fetches a file that a handler script left on the web site (an attachment mail's upload).
// Fetching and removing are two steps, so an upload is removed only once its record is stored.
#pragma once

#include <filesystem>
#include <string>

namespace mail {

// Codes of SiteFileSource::Fetch.
inline constexpr int kSiteFileFetched = 0;
inline constexpr int kSiteFileNoConnection = -1;   // no settings, or no connection
inline constexpr int kSiteFileLoginCancelled = -2;
inline constexpr int kSiteFileNotFound = -3;       // not at the source
inline constexpr int kSiteFileDownloadFailed = -4;

struct SiteFileFetch {
    int code = kSiteFileNotFound;
    std::string bytes;  // the whole file when code is kSiteFileFetched; may hold NUL bytes
};

class SiteFileSource {
public:
    virtual ~SiteFileSource() = default;
    // The file `name` of the site's root folder, left where it is.
    virtual SiteFileFetch Fetch(const std::string& name) = 0;
    // Deletes the file at the source. True when it is gone.
    virtual bool Remove(const std::string& name) = 0;
};

// The uploads of a folder on this computer (Fetchley beside the web server, and the tests' web server).
// Only a regular file directly in the folder is read: a link, a folder or a name with a path is not found.
class LocalFolderSiteFileSource final : public SiteFileSource {
public:
    explicit LocalFolderSiteFileSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
    SiteFileFetch Fetch(const std::string& name) override;
    bool Remove(const std::string& name) override;

private:
    std::filesystem::path folder_;
};

}  // namespace mail
