// CFormOdbcBase: records kept in a data source, one table per form. A record key (form, backslash, id)
// names the row of the form's table whose index column "<form>_Index" holds the id; every other column is
// one field of the record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/odbc_database.h"
#include "foundation/odbc_row_values.h"
#include "foundation/sql_record_store.h"

namespace foundation {

// What the store needs to know of the forms: the catalogue answers for its forms and their pages.
class OdbcFormSource {
public:
    virtual ~OdbcFormSource() = default;
    // The form's name as the catalogue spells it (ASCII case ignored in the lookup); none when not there.
    virtual std::optional<std::string> CatalogueName(std::string_view form) const = 0;
    // The modification time of the form's page (for the PayPal form, the newest of its templates); 0 when
    // there is no page.
    virtual std::int64_t PageTime(std::string_view form) const = 0;
    // The page's input fields in page order with their kinds; false when there is no page.
    virtual bool ListPageFields(std::string_view form, std::vector<std::string>& names,
                                std::vector<std::string>& kinds) const = 0;
};

class CFormOdbcBase : public COdbc, public SqlRecordStore {
public:
    using RecordIdSource = std::function<bool(std::string& id)>;

    // The forms must outlive the store. New ids come from `ids`, or from the record store's counter once
    // the record store takes this store (UseRecordIds).
    explicit CFormOdbcBase(const OdbcFormSource& forms, RecordIdSource ids = {});

    void UseRecordIds(RecordIdCounter& ids) override;

    // Connects as the record store's ODBC mode does: when "VexilSQL.dat" is missing, the data source is
    // created and the file written with its name; then the file's name is opened.
    bool Connect() override;

    // Brings the form's column cache and the table's columns up to date; false only for a form that is not
    // in the catalogue.
    bool EnsureFormColumns(std::string_view form);
    // 0 when the table was created, -1 when not (for example because it exists).
    int CreateFormTable(std::string_view form) override;

    std::optional<std::string> ReadRecord(std::string_view key) override;
    bool InsertRecord(std::string& key, std::string_view form, std::string_view text) override;
    // A row under a given id (the conversion keeps the text store's ids); an existing row is left alone.
    enum class CopyResult { Inserted, AlreadyPresent, Failed };
    CopyResult CopyRecord(std::string_view form, std::string_view id, std::string_view text);
    bool UpdateRecord(std::string_view key, std::string_view text) override;
    bool DeleteRecord(std::string_view key) override;

    void BeginEnumeration(std::string_view form) override;
    std::optional<std::string> NextRecord(std::string& key) override;

    // The cached columns of a form, index column first; none before the first refresh.
    const std::vector<OdbcColumn>* CachedColumns(std::string_view form) const;

    std::string data_source_name{"VexilSQL"};
    std::string connection_file_name{"VexilSQL.dat"};

private:
    struct FormColumns {
        std::int64_t page_time = 0;
        std::vector<OdbcColumn> columns;  // the index column first
    };

    std::vector<OdbcColumn> PageColumns(std::string_view form) const;
    FormColumns* UsableColumns(std::string_view form);
    bool CollectValues(std::string_view form, std::string_view id, std::string_view text,
                       std::vector<std::string>& names, std::vector<std::string>& values);

    const OdbcFormSource& forms_;
    RecordIdSource ids_;
    std::map<std::string, FormColumns> cache_;  // by form name in lower case
    std::vector<OdbcColumn> walk_columns_;
    std::string walk_form_;
    bool walking_ = false;
};

// "<form>_Index".
std::string IndexColumnName(std::string_view form);

}  // namespace foundation
