/*
 * Lists a folder once per walk and hands back the matching entries one at a time. The listing is
 * kept between calls and is dropped at the end or by Reset, so the next call lists the folder
 * afresh. GetNextTitle, GetNextPath and Count all go through GetNextName and share its position.
 */
#include "foundation/get_next_file.h"

namespace foundation {

CGetNextFile::CGetNextFile(std::string folder, std::string pattern)
    : folder_(std::move(folder)), pattern_(std::move(pattern)) {}

void CGetNextFile::Reset(std::string folder, std::string pattern, Mode mode) {
    listing_.reset();
    position_ = 0;
    folder_ = std::move(folder);
    pattern_ = std::move(pattern);
    mode_ = mode;
}

bool CGetNextFile::Admits(const platform::FolderEntry& entry) const {
    if (mode_ == Mode::Files) return !entry.is_folder;
    // In folders mode, names with a leading point, such as "." and "..", are never returned.
    return entry.is_folder && !entry.name.starts_with('.');
}

bool CGetNextFile::GetNextName(std::string& name) {
    name.clear();
    if (!listing_) {
        listing_.emplace();
        position_ = 0;
        // A folder that cannot be listed leaves the listing empty: an immediate end.
        platform::ListFolder(folder_, pattern_, *listing_);
    }
    while (position_ < listing_->size()) {
        const auto& entry = (*listing_)[position_++];
        if (Admits(entry)) {
            name = entry.name;
            return true;
        }
    }
    // Closing the walk here makes the next call list the folder again from its first entry.
    listing_.reset();
    return false;
}

bool CGetNextFile::GetNextTitle(std::string& title) {
    if (!GetNextName(title)) return false;
    if (const std::size_t point = title.find('.'); point != std::string::npos) title.resize(point);
    return true;
}

bool CGetNextFile::GetNextPath(std::string& path) {
    std::string name;
    if (!GetNextName(name)) {
        path.clear();
        return false;
    }
    path = folder_ + "\\" + name;
    return true;
}

int CGetNextFile::Count() {
    int count = 0;
    std::string name;
    while (GetNextName(name)) ++count;
    return count;
}

}  // namespace foundation
