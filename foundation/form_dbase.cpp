/*
 * Each record call goes to the ODBC store when sql_mode_ is nonzero and to the text store
 * otherwise. UseSqlStore is the only method that sets sql_mode_, and it puts it back to 0 when
 * there is no ODBC store or Connect fails, so IsSqlMode is true only after a successful Connect.
 */
#include "foundation/form_dbase.h"

#include "foundation/record_paths.h"
#include "platform/folders.h"

namespace foundation {

CFormDBase::CFormDBase(std::unique_ptr<SqlRecordStore> sql_store) : sql_store_(std::move(sql_store)) {
    // The ODBC store is given ids_, the counter the text store also received, so both take record
    // ids from one counter.
    if (sql_store_) sql_store_->UseRecordIds(ids_);
    platform::MakeFolder(kRecordLockFolder);
}

bool CFormDBase::UseSqlStore(int mode) {
    // The mode is stored before connecting and cleared again below when the connection fails.
    sql_mode_ = mode;
    if (mode == 0) return true;
    if (sql_store_ && sql_store_->Connect()) return true;
    sql_mode_ = 0;
    return false;
}

std::optional<std::string> CFormDBase::ReadRecord(std::string_view key) {
    if (IsSqlMode()) return sql_store_->ReadRecord(key);
    return text_store_.ReadRecord(key);
}

bool CFormDBase::SaveNewRecord(std::string_view form, std::string_view text, std::string& key) {
    if (IsSqlMode()) return sql_store_->InsertRecord(key, form, text);
    return text_store_.SaveNewRecord(form, text, key);
}

bool CFormDBase::FileRecordUnderForm(std::string& key, std::string_view text, std::string_view form,
                                     std::string_view existing_key) {
    // existing_key is not passed to the ODBC store, so there the record gets a new key.
    if (IsSqlMode()) return sql_store_->InsertRecord(key, form, text);
    return text_store_.FileRecordUnderForm(form, text, key, existing_key);
}

void CFormDBase::BeginEnumeration(bool unfiled, std::string_view form) {
    if (IsSqlMode()) {
        sql_store_->BeginEnumeration(form);
        return;
    }
    text_store_.BeginEnumeration(form, unfiled);
}

std::optional<std::string> CFormDBase::NextRecord(std::string& key) {
    if (IsSqlMode()) return sql_store_->NextRecord(key);
    return text_store_.NextRecord(key);
}

}  // namespace foundation
