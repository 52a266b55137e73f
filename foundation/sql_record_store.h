// What the record store facade needs of the ODBC record store: the ODBC store implements it, and
// CFormDBase reaches it only through these calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class SqlRecordStore {
public:
    virtual ~SqlRecordStore() = default;
    // Connects to the data source (creating it on first use); false when it cannot be opened.
    virtual bool Connect() = 0;
    // The record text of the key's row; none when there is no such row.
    virtual std::optional<std::string> ReadRecord(std::string_view key) = 0;
    // A new row of the form's table under a new id; true and its key.
    virtual bool InsertRecord(std::string& key, std::string_view form, std::string_view text) = 0;
    // A walk over the form's table, taken with NextRecord until it gives none.
    virtual void BeginEnumeration(std::string_view form) = 0;
    virtual std::optional<std::string> NextRecord(std::string& key) = 0;
};

}  // namespace foundation
