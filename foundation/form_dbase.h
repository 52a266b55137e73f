// The record store every program uses: the text store under "data", or the ODBC store when the program
// was switched to it. It issues record ids and holds the record locks of the records this program has open.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/form_text_dbase.h"
#include "foundation/record_ids.h"
#include "foundation/record_locks.h"
#include "foundation/sql_record_store.h"

namespace foundation {

class CFormDBase {
public:
    // Text mode; makes the folder "locks". `sql_store` may be null: the ODBC mode then cannot be chosen.
    explicit CFormDBase(std::unique_ptr<SqlRecordStore> sql_store = nullptr);
    virtual ~CFormDBase() = default;
    CFormDBase(const CFormDBase&) = delete;
    CFormDBase& operator=(const CFormDBase&) = delete;

    // 0 chooses the text store (always true). Nonzero connects the ODBC store; when that fails the text
    // store stays in use and the result is false. The option "ISSQL" is not touched.
    bool UseSqlStore(int mode);
    bool IsSqlMode() const { return sql_mode_ != 0; }

    // The record text from the store in use; none when there is no such record.
    std::optional<std::string> ReadRecord(std::string_view key);
    // A received record under a new id: unfiled in the text store, a new row of the form's table in the ODBC one.
    bool SaveNewRecord(std::string_view form, std::string_view text, std::string& key);
    // A record under the form: the text store keeps the existing key's id; the ODBC store takes a new one.
    bool FileRecordUnderForm(std::string& key, std::string_view text, std::string_view form,
                             std::string_view existing_key);
    // A walk: the ODBC store walks the form's table; the text store the unfiled records or the form's.
    void BeginEnumeration(bool unfiled, std::string_view form);
    std::optional<std::string> NextRecord(std::string& key);

    bool LockRecord(std::string_view id) { return locks_.LockRecord(id); }
    void UnlockRecord(std::string_view id) { locks_.UnlockRecord(id); }
    const RecordLockList& Locks() const { return locks_; }

    bool TakeNextRecordId(std::string& id) { return ids_.TakeNextRecordId(id); }
    const std::string& LastIssuedRecordId() const { return ids_.LastIssuedRecordId(); }
    RecordIdCounter& RecordIds() { return ids_; }

    CFormTextDBase& TextStore() { return text_store_; }
    SqlRecordStore* SqlStore() { return sql_store_.get(); }

private:
    RecordIdCounter ids_;
    CFormTextDBase text_store_{ids_};
    std::unique_ptr<SqlRecordStore> sql_store_;
    int sql_mode_ = 0;
    RecordLockList locks_;
};

}  // namespace foundation
