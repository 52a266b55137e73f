/*
 * Splits paths and wildcard patterns at their separators and passes folder listings to
 * platform::ListFolder. The list-box helpers take those entries and append either the titles of
 * files or the names of point-free subfolders to the caller's vector, without clearing it first.
 */
#include "foundation/folder_files.h"

namespace foundation {

std::string GetFileTitleOfPath(std::string_view path) {
    // A colon also counts here, so "C:Loan.txt" gives "Loan"; CountMatchingFiles splits only at
    // slashes.
    std::size_t cut = path.find_last_of("\\/:");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    // For a name with no point, find returns npos and substr keeps the whole name.
    return std::string(name.substr(0, name.find('.')));
}

int CountMatchingFiles(std::string_view pattern) {
    std::size_t cut = pattern.find_last_of("\\/");
    // Without a separator the folder is empty, which the listing takes as the current folder, and
    // the whole pattern is the wildcard.
    std::string_view folder = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut);
    std::string_view wildcard = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, wildcard, entries)) return 0;
    return static_cast<int>(entries.size());
}

std::optional<std::vector<platform::FolderEntry>> FindFirstFileWithExtension(std::string_view extension,
                                                                            std::string_view folder) {
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, "*." + std::string(extension), entries)) return std::nullopt;
    return entries;
}

bool ListFileTitlesInListBox(std::string_view extension, std::vector<std::string>& titles,
                             std::string_view folder) {
    auto entries = FindFirstFileWithExtension(extension, folder);
    if (!entries || entries->empty()) return false;
    for (const auto& entry : *entries) {
        if (!entry.is_folder) titles.push_back(GetFileTitleOfPath(entry.name));
    }
    return true;
}

bool ListSubfoldersInListBox(std::vector<std::string>& names, std::string_view folder) {
    // Passing "*" builds the wildcard "*.*", which the loop below then filters down to folders.
    auto entries = FindFirstFileWithExtension("*", folder);
    if (!entries) return false;
    for (const auto& entry : *entries) {
        // Requiring no point also drops "." and "..".
        if (entry.is_folder && entry.name.find('.') == std::string::npos) names.push_back(entry.name);
    }
    return true;
}

}  // namespace foundation
