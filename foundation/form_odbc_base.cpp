/*
 * Keeps each form's records in one table of a data source, with the form's column list cached
 * under its lower-cased catalogue name. EnsureFormColumns builds that list from the form's page
 * or, for a form without a page, from the table's own columns. Every record call splits the key,
 * takes the columns through UsableColumns, and keeps the index column first, so a row's first
 * value is always the id and the rest line up with the field columns. An enumeration is
 * BeginEnumeration, then NextRecord until it returns none. While the walk runs, walk_form_ and
 * walk_columns_ hold the form name and a copy of its columns.
 */
#include "foundation/form_odbc_base.h"

#include <algorithm>

#include "foundation/html_field_data.h"
#include "foundation/record_ids.h"
#include "foundation/record_paths.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"
#include "platform/message_sink.h"

namespace foundation {
namespace {

// Only the first column made by CreateFormTable, the index column, gets this type; every page
// field and system field column gets kFieldColumnType.
constexpr std::string_view kIndexColumnType = "VARCHAR(255)";
constexpr std::string_view kFieldColumnType = "TEXT";

// ASCII-only lower case, used for the cache keys so that "Orders" and "ORDERS" share one entry.
std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = platform::AsciiLower(c);
    return result;
}

// The form out-parameter is emptied before the split; the result and the id are whatever
// SplitRecordKey gives.
bool SplitKey(std::string_view key, std::string& form, std::string& id) {
    form.clear();
    return SplitRecordKey(key, form, id);
}

// Matches on field_name, ignoring ASCII case, so "Name" and "name" count as one column.
bool HasColumn(const std::vector<OdbcColumn>& columns, std::string_view name) {
    for (const auto& column : columns) {
        if (platform::EqualsNoCase(column.field_name, name)) return true;
    }
    return false;
}

// Takes column_name, the table's spelling, in cache order, so the selected values come back index
// first, aligned with the cached columns.
std::vector<std::string> ColumnNames(const std::vector<OdbcColumn>& columns) {
    std::vector<std::string> names;
    for (const auto& column : columns) names.push_back(column.column_name);
    return names;
}

}  // namespace

// For example, "Orders" gives "Orders_Index".
std::string IndexColumnName(std::string_view form) {
    return std::string(form) + "_Index";
}

// Only a reference to the forms is kept, so they must outlive the store.
CFormOdbcBase::CFormOdbcBase(const OdbcFormSource& forms, RecordIdSource ids) : forms_(forms), ids_(std::move(ids)) {}

void CFormOdbcBase::UseRecordIds(RecordIdCounter& ids) {
    // The lambda holds the counter by reference: it must outlive this store or be replaced by a
    // later call.
    ids_ = [&ids](std::string& id) { return ids.TakeNextRecordId(id); };
}

bool CFormOdbcBase::Connect() {
    WholeFile file = ReadWholeFile(connection_file_name);
    // Only a missing file creates the data source; any other failed read falls through to the ok()
    // check and fails without creating anything.
    if (file.status == WholeFileStatus::Missing) {
        if (!CreateDataSource(data_source_name)) return false;
        if (!WriteStringToFile(data_source_name, connection_file_name)) return false;
        file = ReadWholeFile(connection_file_name);
    }
    if (!file.ok()) return false;
    // The name ends at the first NUL, or takes the whole file when there is none: "VexilSQL\0xyz"
    // gives "VexilSQL".
    std::string name = file.bytes.substr(0, file.bytes.find('\0'));
    return Open(name);
}

std::vector<OdbcColumn> CFormOdbcBase::PageColumns(std::string_view form) const {
    // Field and column names start equal; EnsureFormColumns may later replace column_name with the
    // table's spelling. The index column always comes first.
    std::vector<OdbcColumn> columns{{IndexColumnName(form), IndexColumnName(form)}};
    std::vector<std::string> names, kinds;
    // The result of ListPageFields is not checked: with no page, names stays empty and only the
    // index and system columns remain.
    forms_.ListPageFields(form, names, kinds);
    // A name twice on the page (a check-box group) is one column: a table cannot have it twice.
    for (const auto& name : names) {
        if (!HasColumn(columns, name)) columns.push_back({name, name});
    }
    // Each system field already on the page keeps its page position and is not added a second
    // time.
    for (std::string_view system_field : kSystemFieldNames) {
        if (!HasColumn(columns, system_field)) columns.push_back({std::string(system_field), std::string(system_field)});
    }
    return columns;
}

// The cache entry is reused while it is non-empty and its stored page time is at least the page's.
// For example, columns cached at time 100 are rebuilt once the page's time is 120. True does not
// promise columns: a page-less form whose table has no index column leaves the entry empty.
bool CFormOdbcBase::EnsureFormColumns(std::string_view form) {
    auto name = forms_.CatalogueName(form);
    if (!name) return false;
    FormColumns& entry = cache_[Lower(*name)];
    std::int64_t page_time = forms_.PageTime(*name);
    if (!entry.columns.empty() && entry.page_time >= page_time) return true;

    std::vector<std::string> present;
    // Any result other than kTableColumnsListed means present cannot be relied on, and no column
    // is then added to the table below.
    int listed = ListTableColumns(*name, present);
    // This branch never sets entry.page_time, so it stays 0 and a page that appears later with a
    // time above 0 triggers a rebuild.
    if (page_time == 0) {
        // Without a page the table's own columns serve, the index column first.
        if (listed != kTableColumnsListed) return true;
        std::string index = IndexColumnName(*name);
        std::vector<OdbcColumn> columns;
        for (const auto& column : present) {
            // The index entry keeps the computed name as field_name and the table's spelling as
            // column_name.
            if (platform::EqualsNoCase(column, index)) columns.insert(columns.begin(), {index, column});
        }
        if (columns.empty()) return true;  // not a table of ours
        for (const auto& column : present) {
            if (!HasColumn(columns, column)) columns.push_back({column, column});
        }
        entry.columns = std::move(columns);
        return true;
    }

    // With a page, the page decides the columns. A page field missing from a listed table is added
    // to it; if listing failed, the column keeps its page spelling.
    entry.page_time = page_time;
    entry.columns = PageColumns(*name);
    for (auto& column : entry.columns) {
        auto found = std::find_if(present.begin(), present.end(),
                                  [&](const std::string& p) { return platform::EqualsNoCase(p, column.field_name); });
        if (found != present.end()) {
            column.column_name = *found;  // statements spell it as the table does
        } else if (listed == kTableColumnsListed) {
            AddTextColumn(*name, column.column_name);  // a failure shows in the statements that use it
        }
    }
    return true;
}

int CFormOdbcBase::CreateFormTable(std::string_view form) {
    std::string name = forms_.CatalogueName(form).value_or(std::string(form));
    std::vector<std::string> columns, types;
    for (const auto& column : PageColumns(name)) {
        columns.push_back(column.column_name);
        // The first column is the index column, because PageColumns puts it first.
        types.emplace_back(columns.size() == 1 ? kIndexColumnType : kFieldColumnType);
    }
    if (!CreateTable(columns, name, types)) return -1;
    cache_.erase(Lower(name));  // the next use reads the new table's spelling
    return 0;
}

// EnsureFormColumns returns false for a form not in the catalogue, so the second CatalogueName
// lookup here finds a name. An empty entry also gives null.
CFormOdbcBase::FormColumns* CFormOdbcBase::UsableColumns(std::string_view form) {
    if (!EnsureFormColumns(form)) return nullptr;
    auto found = cache_.find(Lower(*forms_.CatalogueName(form)));
    if (found == cache_.end() || found->second.columns.empty()) return nullptr;
    return &found->second;
}

// The id goes into the first slot under the index column. CollectRowValues fills the remaining
// slots from the record text over the other columns.
bool CFormOdbcBase::CollectValues(std::string_view form, std::string_view id, std::string_view text,
                                  std::vector<std::string>& names, std::vector<std::string>& values) {
    FormColumns* entry = UsableColumns(form);
    if (!entry) {
        platform::ShowMessage("The form " + std::string(form) + " has neither a page nor a table in the data source.",
                              platform::MessageKind::Error);
        return false;
    }
    const auto& columns = entry->columns;
    names = {columns[0].column_name};
    values = {std::string(id)};
    CollectRowValues(text, std::vector<OdbcColumn>(columns.begin() + 1, columns.end()), names, values);
    return true;
}

const std::vector<OdbcColumn>* CFormOdbcBase::CachedColumns(std::string_view form) const {
    auto name = forms_.CatalogueName(form);
    if (!name) return nullptr;
    auto found = cache_.find(Lower(*name));
    return found == cache_.end() ? nullptr : &found->second.columns;
}

// The row is selected by index column equal to id; its first value, the id, is dropped before the
// rest becomes record text.
std::optional<std::string> CFormOdbcBase::ReadRecord(std::string_view key) {
    std::string form, id;
    if (!SplitKey(key, form, id)) return std::nullopt;
    FormColumns* entry = UsableColumns(form);
    std::vector<std::string> values;
    if (!entry || !SelectRow(entry->columns[0].column_name, id, *forms_.CatalogueName(form),
                             ColumnNames(entry->columns), values)) {
        platform::ShowMessage(LastMessage(), platform::MessageKind::Error);
        return std::nullopt;
    }
    const auto& columns = entry->columns;
    return RecordTextOfRow(std::vector<OdbcColumn>(columns.begin() + 1, columns.end()),
                           std::vector<std::string>(values.begin() + 1, values.end()));
}

// Gets a new id from the id source, and fails when there is none. The key is set before the insert
// and is catalogue name, backslash, id: form "orders" catalogued as "Orders" with id 17 gives
// "Orders\17". It is written even when the insert then fails.
bool CFormOdbcBase::InsertRecord(std::string& key, std::string_view form, std::string_view text) {
    auto name = forms_.CatalogueName(form);
    std::string id;
    if (!name || !ids_ || !ids_(id)) return false;
    std::vector<std::string> names, values;
    if (!CollectValues(*name, id, text, names, values)) return false;
    key = *name + "\\" + id;
    if (!InsertRow(*name, names, values)) {
        platform::ShowMessage(LastMessage(), platform::MessageKind::Error);
        return false;
    }
    return true;
}

// Uses the caller's id instead of taking a new one. The presence check runs on the index column,
// so a row with that id is left unchanged. Insert failures show no message here.
CFormOdbcBase::CopyResult CFormOdbcBase::CopyRecord(std::string_view form, std::string_view id,
                                                    std::string_view text) {
    auto name = forms_.CatalogueName(form);
    std::vector<std::string> names, values;
    if (!name || !CollectValues(*name, id, text, names, values)) return CopyResult::Failed;
    if (RowExists(names[0], *name, id)) return CopyResult::AlreadyPresent;
    return InsertRow(*name, names, values) ? CopyResult::Inserted : CopyResult::Failed;
}

// The index column and id select the row; every other collected column is set from the text.
bool CFormOdbcBase::UpdateRecord(std::string_view key, std::string_view text) {
    std::string form, id;
    if (!SplitKey(key, form, id)) return false;
    auto name = forms_.CatalogueName(form);
    std::vector<std::string> names, values;
    if (!name || !CollectValues(*name, id, text, names, values)) return false;
    if (!UpdateRow(*name, names[0], id, std::vector<std::string>(names.begin() + 1, names.end()),
                   std::vector<std::string>(values.begin() + 1, values.end()))) {
        platform::ShowMessage(LastMessage(), platform::MessageKind::Error);
        return false;
    }
    return true;
}

bool CFormOdbcBase::DeleteRecord(std::string_view key) {
    std::string form, id;
    if (!SplitKey(key, form, id)) return false;
    FormColumns* entry = UsableColumns(form);
    // The row is chosen by the index column holding the key's id.
    if (!entry || !DeleteRow(entry->columns[0].column_name, *forms_.CatalogueName(form), id)) {
        platform::ShowMessage(LastMessage(), platform::MessageKind::Error);
        return false;
    }
    return true;
}

void CFormOdbcBase::BeginEnumeration(std::string_view form) {
    // Any earlier walk is closed first, and walking_ stays false when the form has no usable
    // columns or the select fails.
    EndSelect();
    walking_ = false;
    FormColumns* entry = UsableColumns(form);
    if (!entry) return;
    walk_form_ = *forms_.CatalogueName(form);
    // A copy of the columns, so a cache refresh during the walk cannot shift the values'
    // alignment.
    walk_columns_ = entry->columns;
    walking_ = BeginSelect(walk_form_, ColumnNames(walk_columns_));
}

std::optional<std::string> CFormOdbcBase::NextRecord(std::string& key) {
    std::vector<std::string> values;
    // The end of the rows, or a walk that never started, resets the walk and closes the select.
    if (!walking_ || !FetchNext(values)) {
        walking_ = false;
        EndSelect();
        return std::nullopt;
    }
    key = walk_form_ + "\\" + values[0];
    return RecordTextOfRow(std::vector<OdbcColumn>(walk_columns_.begin() + 1, walk_columns_.end()),
                           std::vector<std::string>(values.begin() + 1, values.end()));
}

}  // namespace foundation
