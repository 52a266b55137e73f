// What the record store facade needs of the ODBC record store: the ODBC store implements it, and
// CFormDBase reaches it only through these calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class RecordIdCounter;

class SqlRecordStore {
public:
    virtual ~SqlRecordStore() = default;
    // The facade's id counter, from which every new row takes its id; it outlives the store.
    virtual void UseRecordIds(RecordIdCounter&) {}
    // Connects to the data source (creating it on first use); false when it cannot be opened.
    virtual bool Connect() = 0;
    // The record text of the key's row; none when there is no such row.
    virtual std::optional<std::string> ReadRecord(std::string_view key) = 0;
    // A new row of the form's table under a new id; true and its key.
    virtual bool InsertRecord(std::string& key, std::string_view form, std::string_view text) = 0;
    // A walk over the form's table, taken with NextRecord until it gives none.
    virtual void BeginEnumeration(std::string_view form) = 0;
    virtual std::optional<std::string> NextRecord(std::string& key) = 0;
    // The key's row rewritten with the fields of the text, and the key's row removed; false (after a message)
    // when there is no such row or the statement fails.
    virtual bool UpdateRecord(std::string_view, std::string_view) { return false; }
    virtual bool DeleteRecord(std::string_view) { return false; }
    // The form's table with the columns of its page; 0 when created, -1 when not (it exists, say).
    virtual int CreateFormTable(std::string_view) { return -1; }
};

}  // namespace foundation
