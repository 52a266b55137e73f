// The text record store: one plain file per record under "data". Unfiled records are
// data/New-Apps/<id>.txt, filed ones data/<form>/<id>/app.txt. Every file is read and written whole under
// its whole-file lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/get_next_file.h"
#include "foundation/record_ids.h"

namespace foundation {

class CFormTextDBase {
public:
    // New ids come from `ids`, which must outlive the store.
    explicit CFormTextDBase(RecordIdCounter& ids) : ids_(ids) {}
    virtual ~CFormTextDBase() = default;

    // The key's file, relative to the program folder; false for a key that names no record file.
    bool GetRecordPath(std::string_view key, std::string& path) const;
    // The record text; none when the record is missing, cannot be read, or stayed busy.
    std::optional<std::string> ReadRecord(std::string_view key) const;
    // Writes the text whole to the key's file, making the folders on the way. True when every byte was written.
    bool WriteRecordFile(std::string_view key, std::string_view text) const;
    // Makes data/<form>/<id> (existing folders are fine).
    bool MakeRecordFolder(std::string_view form, std::string_view id) const;
    // A received record under a new id, unfiled (the form is not used): key "\<id>".
    bool SaveNewRecord(std::string_view form, std::string_view text, std::string& key);
    // Files the text under the form: with an existing key the record keeps its id (an unfiled original is
    // removed once the copy is written; a filed one stays), without one it takes a new id.
    bool FileRecordUnderForm(std::string_view form, std::string_view text, std::string& key,
                             std::string_view existing_key);
    // 0 when the record's file (unfiled) or folder (filed) is gone; nonzero when there was none or it stays.
    int DeleteRecord(std::string_view key) const;

    // Starts a walk over the unfiled records, or over the records of the form, in the folder's sorted order;
    // it ends any walk in progress.
    void BeginEnumeration(std::string_view form, bool unfiled);
    // The next record of the walk and its key; none once the walk has ended. Entries whose file is
    // missing, unreadable or busy are passed over.
    std::optional<std::string> NextRecord(std::string& key);

private:
    bool NextWalkKey(std::string& key);

    RecordIdCounter& ids_;
    CGetNextFile walker_;
    bool walk_open_ = false;
    bool walk_unfiled_ = false;
    std::string walk_form_;
};

}  // namespace foundation
