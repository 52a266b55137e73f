// Walks the files or the subfolders of a folder that match a wildcard, in the folder's sorted order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"

namespace foundation {

class CGetNextFile {
public:
    enum class Mode { Files = 0, Folders = 1 };

    CGetNextFile() = default;
    CGetNextFile(std::string folder, std::string pattern);
    virtual ~CGetNextFile() = default;

    // Ends a walk in progress and sets what the next walk lists.
    void Reset(std::string folder, std::string pattern, Mode mode);

    // The next match: in files mode an entry that is not a folder, in folders mode a folder whose name does
    // not begin with a point. The first call takes the sorted listing; at the end the walk closes and the
    // result is false with an empty name. A missing folder ends at once.
    bool GetNextName(std::string& name);
    // The next name cut before its first point.
    bool GetNextTitle(std::string& title);
    // The folder, a backslash and the next name: the stored form, which the file layer maps to "/".
    bool GetNextPath(std::string& path);
    // The matches not yet returned (all of them when no walk is open); closes the walk.
    int Count();

private:
    bool Admits(const platform::FolderEntry& entry) const;

    std::string folder_;
    std::string pattern_;
    Mode mode_ = Mode::Files;
    std::optional<std::vector<platform::FolderEntry>> listing_;  // the open walk
    std::size_t position_ = 0;
};

}  // namespace foundation
