#include "foundation/form_text_dbase.h"

#include <unistd.h>

#include "foundation/form_name.h"
#include "foundation/record_paths.h"
#include "foundation/whole_file.h"
#include "platform/folders.h"
#include "platform/path_names.h"

namespace foundation {
namespace {

bool MakeFolders(std::initializer_list<std::string_view> folders) {
    for (std::string_view folder : folders) {
        if (!platform::MakeFolder(folder)) return false;
    }
    return true;
}

// The unfiled walk takes only "<digits>.txt": any other name would give a key that names another file.
bool IsUnfiledRecordName(std::string_view name) {
    constexpr std::string_view kExtension = ".txt";
    if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return false;
    return IsRecordId(name.substr(0, name.size() - kExtension.size()));
}

}  // namespace

bool CFormTextDBase::GetRecordPath(std::string_view key, std::string& path) const {
    std::optional<std::string> found = RecordFilePath(key);
    path = found.value_or(std::string());
    return found.has_value();
}

std::optional<std::string> CFormTextDBase::ReadRecord(std::string_view key) const {
    std::string path;
    if (!GetRecordPath(key, path)) return std::nullopt;
    WholeFile file = ReadWholeFile(path);
    if (!file) return std::nullopt;
    return std::move(file.bytes);
}

bool CFormTextDBase::WriteRecordFile(std::string_view key, std::string_view text) const {
    std::string path;
    if (!GetRecordPath(key, path)) return false;
    std::string form, id;
    SplitRecordKey(key, form, id);
    bool made = form.empty() ? MakeFolders({kRecordRootFolder, UnfiledFolderPath()}) : MakeRecordFolder(form, id);
    return made && WriteStringToFile(text, path);
}

bool CFormTextDBase::MakeRecordFolder(std::string_view form, std::string_view id) const {
    std::optional<std::string> form_folder = FormFolderPath(form);
    std::optional<std::string> record_folder = RecordFolderPath(form, id);
    if (!form_folder || !record_folder) return false;
    return MakeFolders({kRecordRootFolder, *form_folder, *record_folder});
}

bool CFormTextDBase::SaveNewRecord(std::string_view /*form*/, std::string_view text, std::string& key) {
    key.clear();
    std::string id;
    if (!ids_.TakeNextRecordId(id)) return false;
    std::string new_key = MakeRecordKey("", id);
    if (!WriteRecordFile(new_key, text)) return false;
    key = std::move(new_key);
    return true;
}

bool CFormTextDBase::FileRecordUnderForm(std::string_view form, std::string_view text, std::string& key,
                                         std::string_view existing_key) {
    key.clear();
    // An empty form would make the unfiled key itself, and the record would then be deleted as moved.
    if (!IsValidFormName(form)) return false;
    std::string id;
    if (!existing_key.empty()) {
        std::string existing_form;
        SplitRecordKey(existing_key, existing_form, id);
    } else if (!ids_.TakeNextRecordId(id)) {
        return false;
    }
    std::string new_key = MakeRecordKey(form, id);
    if (!WriteRecordFile(new_key, text)) return false;
    // The record has moved: its unfiled copy goes. A record filed under another form stays where it is.
    if (existing_key.starts_with('\\')) DeleteRecord(existing_key);
    key = std::move(new_key);
    return true;
}

int CFormTextDBase::DeleteRecord(std::string_view key) const {
    std::string form, id;
    if (!SplitRecordKey(key, form, id)) return -1;
    if (form.empty()) {
        std::optional<std::string> path = UnfiledRecordPath(id);
        if (!path) return -1;
        return ::unlink(platform::ToPlatformPath(*path).c_str());
    }
    std::optional<std::string> folder = RecordFolderPath(form, id);
    if (!folder) return -1;
    std::vector<platform::FolderEntry> entries;
    platform::ListFolder(*folder, "*.*", entries);
    for (const platform::FolderEntry& entry : entries) {
        if (!entry.is_folder) ::unlink((*folder + "/" + entry.name).c_str());
    }
    // Also when it was empty: the leftovers of a failed write must not stay for ever.
    return ::rmdir(folder->c_str());
}

void CFormTextDBase::BeginEnumeration(std::string_view form, bool unfiled) {
    walk_unfiled_ = unfiled;
    walk_form_ = form;
    if (unfiled) {
        walker_.Reset(UnfiledFolderPath(), "*.txt", CGetNextFile::Mode::Files);
        walk_open_ = true;
        return;
    }
    std::optional<std::string> folder = FormFolderPath(form);
    walk_open_ = folder.has_value();  // a form name that names no folder of ours walks nothing
    walker_.Reset(folder.value_or(std::string()), "*.*", CGetNextFile::Mode::Folders);
}

bool CFormTextDBase::NextWalkKey(std::string& key) {
    std::string name;
    while (walk_open_ && walker_.GetNextName(name)) {
        if (walk_unfiled_ && !IsUnfiledRecordName(name)) continue;
        key = MakeRecordKey(walk_unfiled_ ? std::string_view() : walk_form_, name.substr(0, name.find('.')));
        return true;
    }
    return false;
}

std::optional<std::string> CFormTextDBase::NextRecord(std::string& key) {
    std::string next_key;
    while (NextWalkKey(next_key)) {
        // A folder without its file (left by a failed filing) or a record busy past the lock's retries is
        // passed over: the rest of the walk must still be seen.
        if (std::optional<std::string> text = ReadRecord(next_key)) {
            key = std::move(next_key);
            return text;
        }
    }
    walk_open_ = false;
    return std::nullopt;
}

}  // namespace foundation
