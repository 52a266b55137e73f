/*
 * Builds record keys and the relative paths of record files, record folders, lock files and
 * attachments. A path is built only when the id is all decimal digits and, where a form is
 * involved, the name passes IsValidFormName. RecordFilePath splits a key at its first backslash.
 * An empty form leads to the unfiled folder, and any other form leads to app.txt in that form's
 * record folder.
 */
#include "foundation/record_paths.h"

#include <algorithm>

#include "foundation/form_name.h"
#include "platform/path_names.h"

namespace foundation {

// Only the first backslash splits: "Loan\17\x" gives form "Loan" and id "17\x", which IsRecordId
// then rejects. `form` is appended to, never cleared.
bool SplitRecordKey(std::string_view key, std::string& form, std::string& id) {
    std::size_t slash = key.find('\\');
    if (slash == std::string_view::npos) {
        id.clear();
        return false;
    }
    form.append(key.substr(0, slash));
    id.assign(key.substr(slash + 1));
    return true;
}

std::string MakeRecordKey(std::string_view form, std::string_view id) {
    std::string key(form);
    key += '\\';
    key += id;
    return key;
}

// Only ASCII 0 to 9 are accepted. "", "-1", "+1" and " 17" are refused, while "007" passes.
bool IsRecordId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> FormFolderPath(std::string_view form) {
    if (!IsValidFormName(form)) return std::nullopt;
    return platform::ToPlatformPath(FormRecordFolder(form));
}

std::string UnfiledFolderPath() {
    std::string path(kRecordRootFolder);
    path += '/';
    path += kUnfiledFolderName;
    return path;
}

std::optional<std::string> RecordFolderPath(std::string_view form, std::string_view id) {
    std::optional<std::string> path = FormFolderPath(form);
    // Both parts are checked before anything is appended. An id of digits only cannot add a
    // separator or a dot-dot to the path.
    if (!path || !IsRecordId(id)) return std::nullopt;
    *path += '/';
    *path += id;
    return path;
}

std::optional<std::string> UnfiledRecordPath(std::string_view id) {
    if (!IsRecordId(id)) return std::nullopt;
    std::string path = UnfiledFolderPath();
    path += '/';
    path += id;
    path += ".txt";
    return path;
}

std::optional<std::string> RecordFilePath(std::string_view key) {
    std::string form, id;
    if (!SplitRecordKey(key, form, id)) return std::nullopt;
    // "\17" has an empty form and becomes "data/New-Apps/17.txt".
    if (form.empty()) return UnfiledRecordPath(id);
    std::optional<std::string> folder = RecordFolderPath(form, id);
    // "Loan\17" gives the folder "data/Loan/17", and this adds "/app.txt".
    if (folder) *folder += "/app.txt";
    return folder;
}

namespace {

// Lock and attachment files share this builder, which differs only in folder and extension.
std::optional<std::string> IdFilePath(std::string_view folder, std::string_view id, std::string_view extension) {
    if (!IsRecordId(id)) return std::nullopt;
    std::string path(folder);
    path += '/';
    path += id;
    path += extension;
    return path;
}

}  // namespace

// "17" becomes "locks/17.txt", and "x" gives none.
std::optional<std::string> RecordLockPath(std::string_view id) { return IdFilePath(kRecordLockFolder, id, ".txt"); }

std::optional<std::string> AttachmentFilePath(std::string_view id) {
    return IdFilePath(kAttachmentFolder, id, ".att");
}

}  // namespace foundation
