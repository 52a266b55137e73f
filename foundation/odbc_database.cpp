/*
 * COdbc holds one platform connection and builds each statement from identifiers quoted through
 * Quote, with values passed as bound parameters. Run, SelectRow and ListTableColumns each use a
 * fresh statement per call, while the one long-lived statement walk_ serves BeginSelect, FetchNext
 * and EndSelect. Open must succeed before any statement runs. last_message_ is overwritten by most
 * calls with the driver message of that step. Creating a data source goes through a creator
 * function shared by the whole process and set by SetDataSourceCreator, and
 * ConsoleDataSourceCreator stands in when none is set.
 */
#include "foundation/odbc_database.h"

#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"
#include "platform/message_sink.h"
#include "platform/odbc_data_sources.h"

namespace foundation {
namespace {

// A function-local static, built on first use and shared by SetDataSourceCreator and
// CreateDataSource.
DataSourceCreator& Creator() {
    static DataSourceCreator creator;
    return creator;
}

// A name that can stand in a connection text and in a file name of the File DSN folder.
bool IsUsableDataSourceName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || c == ';' || c == '{' || c == '}' || c == '=' || c == '/' || c == '\\')
            return false;
    }
    return name != "." && name != "..";
}

// No separator is written before the first part; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += separator;
        result += parts[i];
    }
    return result;
}

}  // namespace

std::string BuildOdbcConnectionText(std::string_view dsn_name, std::string_view file_dsn_text) {
    // The section header is found anywhere in the text, not only at the start of a line.
    std::size_t section = FindStringNoCase(file_dsn_text, "[ODBC]");
    if (section == std::string_view::npos) return {};
    std::size_t line_end = file_dsn_text.find('\n', section);
    std::string settings;
    // Everything after the header line is taken, later sections included. For example
    // "[ODBC]\r\nDRIVER=X\r\nSERVER=Y\r\n" gives "ODBC;DSN=n;DRIVER=X;SERVER=Y;". A header on the
    // last line without LF gives "ODBC;DSN=n;".
    if (line_end != std::string_view::npos) {
        for (char c : file_dsn_text.substr(line_end + 1)) {
            if (c == '\r') continue;
            settings.push_back(c == '\n' ? ';' : c);
        }
    }
    return "ODBC;DSN=" + std::string(dsn_name) + ";" + settings;
}

void SetDataSourceCreator(DataSourceCreator creator) {
    Creator() = std::move(creator);
}

bool ConsoleDataSourceCreator(std::string_view) {
    return false;
}

COdbc::~COdbc() {
    Close();
}

bool COdbc::Open(std::string_view dsn_name) {
    // An open connection is kept even when another name is asked for, and dsn_name_ then still
    // holds the earlier one.
    if (open_) return true;
    // Stored before the check, so DataSourceName reports even a rejected name.
    dsn_name_ = dsn_name;
    if (!IsUsableDataSourceName(dsn_name)) {
        last_message_ = "The data source name \"" + std::string(dsn_name) + "\" is not valid.";
        return false;
    }
    std::string connection_text = "DSN=" + std::string(dsn_name) + ";";
    if (std::string folder = platform::OdbcFileDsnFolder(); !folder.empty()) {
        WholeFile file = ReadWholeFile(folder + "/" + std::string(dsn_name) + ".dsn");
        if (file.ok() && !file.bytes.empty()) {
            std::string text = BuildOdbcConnectionText(dsn_name, file.bytes);
            // substr(5) drops "ODBC;" and leaves "DSN=<name>;" followed by the settings. An
            // unreadable or empty file, or one without the header, keeps the name-only text.
            if (!text.empty()) connection_text = text.substr(5);  // without "ODBC;"
        }
    }
    open_ = connection_.Connect(connection_text);
    last_message_ = connection_.LastMessage();
    return open_;
}

void COdbc::Close() {
    // The walk's statement is destroyed before the connection it uses is disconnected.
    EndSelect();
    connection_.Disconnect();
    open_ = false;
}

bool COdbc::CreateDataSource(std::string_view dsn_name) {
    platform::ShowMessage(kCreateDataSourcePrompt);
    const DataSourceCreator& creator = Creator();
    // An empty creator falls back to the console creator, which always fails.
    bool created = creator ? creator(dsn_name) : ConsoleDataSourceCreator(dsn_name);
    platform::ShowMessage(created ? kDataSourceAdded : kDataSourceNotAdded);
    return created;
}

bool COdbc::Run(std::string_view sql, const std::vector<std::string>& parameters, long* row_count) {
    platform::OdbcStatement statement(connection_);
    bool ok = statement.Execute(sql, parameters);
    last_message_ = statement.LastMessage();
    // The row count is 0 on failure, so callers that test rows != 0 also see false.
    if (row_count) *row_count = ok ? statement.RowCount() : 0;
    return ok;
}

bool COdbc::ExecuteSql(std::string_view sql) {
    return Run(sql, {});
}

std::optional<std::string> COdbc::Quote(std::string_view name) {
    auto quoted = platform::QuoteIdentifier(name, connection_.IdentifierQuote());
    // The quote character comes from the driver.
    if (!quoted) last_message_ = "The name \"" + std::string(name) + "\" cannot name a table or column.";
    return quoted;
}

std::optional<std::string> COdbc::QuoteList(const std::vector<std::string>& names, std::string_view separator) {
    std::vector<std::string> quoted;
    for (const auto& name : names) {
        auto one = Quote(name);
        // The first name that cannot be quoted stops the list, with the message naming it.
        if (!one) return std::nullopt;
        quoted.push_back(*one);
    }
    return Join(quoted, separator);
}

bool COdbc::AddTextColumn(std::string_view table, std::string_view column) {
    auto quoted_table = Quote(table);
    auto quoted_column = Quote(column);
    if (!quoted_table || !quoted_column) return false;
    return ExecuteSql("ALTER TABLE " + *quoted_table + " ADD " + *quoted_column + " TEXT");
}

bool COdbc::CreateTable(const std::vector<std::string>& columns, std::string_view table,
                        const std::vector<std::string>& types) {
    auto quoted_table = Quote(table);
    // Columns and types pair by index: with a driver quoting by ", {"id","body"} and
    // {"INT","TEXT"} give CREATE TABLE "t"("id" INT,"body" TEXT).
    if (!quoted_table || columns.empty() || columns.size() != types.size()) return false;
    std::vector<std::string> definitions;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto quoted = Quote(columns[i]);
        if (!quoted) return false;
        definitions.push_back(*quoted + " " + types[i]);
    }
    return ExecuteSql("CREATE TABLE " + *quoted_table + "(" + Join(definitions, ",") + ")");
}

int COdbc::ListTableColumns(std::string_view table, std::vector<std::string>& names) {
    // `_` and `%` in the name are pattern characters: escaped, and rows of other tables dropped besides.
    const std::string& escape = connection_.SearchPatternEscape();
    std::string pattern;
    for (char c : table) {
        // With escape "\", table "my_form" becomes the pattern "my\_form". With no escape the
        // pattern stays as it is, and the filter below drops the extra matches.
        if ((c == '_' || c == '%') && !escape.empty()) pattern += escape;
        pattern.push_back(c);
    }
    platform::OdbcStatement statement(connection_);
    if (!statement.Columns(pattern)) {
        last_message_ = statement.LastMessage();
        return kTableColumnsFailed;
    }
    bool any = false;
    while (statement.Fetch()) {
        // In the ODBC columns result set, column 3 is the table name and column 4 the column name.
        auto table_name = statement.GetText(3);
        auto column_name = statement.GetText(4);
        // The catalog can match other tables through pattern characters, so only rows whose table
        // name equals the request, ASCII case ignored, are kept.
        if (!table_name || !column_name || !platform::EqualsNoCase(*table_name, table)) continue;
        names.push_back(*column_name);
        any = true;
    }
    last_message_ = statement.LastMessage();
    return any ? kTableColumnsListed : kTableHasNoColumns;
}

bool COdbc::InsertRow(std::string_view table, const std::vector<std::string>& columns,
                      const std::vector<std::string>& values) {
    auto quoted_table = Quote(table);
    auto quoted_columns = QuoteList(columns, ", ");
    if (!quoted_table || !quoted_columns || columns.empty() || columns.size() != values.size()) return false;
    // One marker per value: three values give "?, ?, ?".
    std::vector<std::string> marks(values.size(), "?");
    return Run("INSERT INTO " + *quoted_table + " (" + *quoted_columns + ") VALUES (" + Join(marks, ", ") + ")",
               values);
}

bool COdbc::UpdateRow(std::string_view table, std::string_view index_column, std::string_view id,
                      const std::vector<std::string>& columns, const std::vector<std::string>& values) {
    auto quoted_table = Quote(table);
    auto quoted_index = Quote(index_column);
    if (!quoted_table || !quoted_index || columns.size() != values.size()) return false;
    std::vector<std::string> pairs;
    for (const auto& column : columns) {
        auto quoted = Quote(column);
        if (!quoted) return false;
        pairs.push_back(*quoted + "=?");
    }
    std::vector<std::string> parameters = values;
    // The id is bound last, to the WHERE marker.
    parameters.emplace_back(id);
    // With no columns nothing is updated; the result is then whether the row exists.
    if (columns.empty()) return RowExists(index_column, table, id);
    long rows = 0;
    return Run("UPDATE " + *quoted_table + " SET " + Join(pairs, ", ") + " WHERE " + *quoted_index + "=?",
               parameters, &rows) &&
           rows != 0;
}

bool COdbc::DeleteRow(std::string_view index_column, std::string_view table, std::string_view id) {
    auto quoted_table = Quote(table);
    auto quoted_index = Quote(index_column);
    if (!quoted_table || !quoted_index) return false;
    long rows = 0;
    // An id that matches no row removes nothing and gives false.
    return Run("DELETE FROM " + *quoted_table + " WHERE " + *quoted_index + "=?", {std::string(id)}, &rows) &&
           rows != 0;
}

bool COdbc::SelectRow(std::string_view index_column, std::string_view id, std::string_view table,
                      const std::vector<std::string>& columns, std::vector<std::string>& values) {
    values.clear();
    auto quoted_table = Quote(table);
    auto quoted_index = Quote(index_column);
    auto quoted_columns = QuoteList(columns, ", ");
    if (!quoted_table || !quoted_index || !quoted_columns || columns.empty()) return false;
    platform::OdbcStatement statement(connection_);
    bool ok = statement.Execute("SELECT " + *quoted_columns + " FROM " + *quoted_table + " WHERE " +
                                    *quoted_index + " =?",
                                {std::string(id)});
    last_message_ = statement.LastMessage();
    // With no row the message is taken again after the fetch, so it may be empty.
    if (!ok || !statement.Fetch()) {
        last_message_ = statement.LastMessage();
        return false;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Only the first fetched row is read; columns are read by position from 1, and a null
        // value reads as empty.
        values.push_back(statement.GetText(static_cast<int>(i + 1)).value_or(std::string()));
    }
    return true;
}

bool COdbc::RowExists(std::string_view index_column, std::string_view table, std::string_view id) {
    std::vector<std::string> values;
    // Selects just the index column; the value read is discarded.
    return SelectRow(index_column, id, table, {std::string(index_column)}, values);
}

bool COdbc::BeginSelect(std::string_view table, const std::vector<std::string>& columns) {
    // Any earlier walk ends first, so only one walk is ever open.
    EndSelect();
    auto quoted_table = Quote(table);
    auto quoted_columns = QuoteList(columns, ", ");
    if (!quoted_table || !quoted_columns || columns.empty()) return false;
    walk_ = std::make_unique<platform::OdbcStatement>(connection_);
    if (!walk_->Execute("SELECT " + *quoted_columns + " FROM " + *quoted_table)) {
        last_message_ = walk_->LastMessage();
        // The walk is dropped on failure, so FetchNext then returns false.
        walk_.reset();
        return false;
    }
    // Tells FetchNext how many columns each row holds.
    walk_columns_ = columns.size();
    return true;
}

bool COdbc::FetchNext(std::vector<std::string>& values) {
    values.clear();
    // Without a walk the result is false and the message is left unchanged.
    if (!walk_) return false;
    // The end of the rows leaves the statement in place until EndSelect or the next BeginSelect.
    if (!walk_->Fetch()) {
        last_message_ = walk_->LastMessage();
        return false;
    }
    for (std::size_t i = 0; i < walk_columns_; ++i) {
        values.push_back(walk_->GetText(static_cast<int>(i + 1)).value_or(std::string()));
    }
    return true;
}

void COdbc::EndSelect() {
    walk_.reset();
    walk_columns_ = 0;
}

}  // namespace foundation
