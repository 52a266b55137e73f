/*
 * Wraps one ODBC statement handle allocated on a connected OdbcConnection. Execute prepares SQL
 * and binds text parameters, Columns runs a catalogue query, and Fetch followed by GetText walks
 * the result one row at a time. Check stores the statement's first diagnostic after each checked
 * call, so LastMessage describes the latest checked step. Each method tests Valid first, so a
 * statement whose handle could not be allocated answers false, none, 0 or -1 without calling the
 * driver.
 */
#include "platform/odbc_statement.h"

#include <algorithm>

#include "platform/utf8_text.h"

namespace platform {

OdbcStatement::OdbcStatement(OdbcConnection& connection) {
    if (!connection.IsConnected() ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt_))) {
        stmt_ = SQL_NULL_HSTMT;
        last_message_ = connection.IsConnected() ? OdbcDiagnosticMessage(SQL_HANDLE_DBC, connection.Handle())
                                                 : "Not connected to the data source.";
        return;
    }
    // A forward-only cursor of one row per fetch matches GetText, which reads the columns of the
    // single current row with SQLGetData.
    SQLSetStmtAttr(stmt_, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
}

OdbcStatement::~OdbcStatement() {
    if (stmt_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

bool OdbcStatement::Check(SQLRETURN rc) {
    // Every statement leaves its first diagnostic as the last message, success with information included.
    last_message_ = OdbcDiagnosticMessage(SQL_HANDLE_STMT, stmt_);
    // SQL_NO_DATA counts as success, so a searched UPDATE or DELETE that changed no row still
    // returns true.
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

bool OdbcStatement::Execute(std::string_view sql, const std::vector<std::string>& parameters) {
    if (!Valid()) return false;
    CloseCursor();
    // Clears any bindings still set, for example after an earlier run that returned early on a
    // binding error, before the reset at the end was reached.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    std::string text(sql);
    if (!Check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) return false;
    std::vector<std::string> values;
    values.reserve(parameters.size());
    // The converted texts live in `values` until SQLExecute returns, because the driver reads the
    // bound buffers only at execution.
    for (const auto& parameter : parameters) values.push_back(AsUtf8(parameter));
    std::vector<SQLLEN> lengths(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        lengths[i] = static_cast<SQLLEN>(values[i].size());
        // An empty text is bound with length 0 and a column size of 1, so the column size is never
        // 0.
        SQLULEN column_size = std::max<SQLULEN>(values[i].size(), 1);
        SQLRETURN rc = SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                        SQL_LONGVARCHAR, column_size, 0, values[i].data(), lengths[i], &lengths[i]);
        if (!Check(rc)) return false;
    }
    bool ok = Check(SQLExecute(stmt_));
    // The bindings point into `values` and `lengths`, which are destroyed on return, so they are
    // dropped before the statement outlives them.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    return ok;
}

bool OdbcStatement::Columns(std::string_view table_pattern) {
    if (!Valid()) return false;
    CloseCursor();
    std::string pattern(table_pattern);
    // Catalogue, schema and column name are passed as null, so every column of every matching
    // table comes back.
    return Check(SQLColumns(stmt_, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(pattern.data()),
                            static_cast<SQLSMALLINT>(pattern.size()), nullptr, 0));
}

bool OdbcStatement::Fetch() {
    if (!Valid()) return false;
    SQLRETURN rc = SQLFetch(stmt_);
    // The end of the rows returns false without calling Check, so LastMessage keeps its previous
    // text.
    if (rc == SQL_NO_DATA) return false;
    Check(rc);
    return SQL_SUCCEEDED(rc);
}

std::optional<std::string> OdbcStatement::GetText(int column) {
    if (!Valid()) return std::nullopt;
    std::string value;
    char chunk[4096];
    // Example: a 10000-byte value is read as 4095 bytes (indicator 10000), then 4095 bytes
    // (indicator 5905), then 1810 bytes with SQL_SUCCESS, for 10000 bytes in all.
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt_, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, chunk, sizeof chunk,
                                  &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            Check(rc);
            return std::nullopt;
        }
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // A chunk that did not hold the rest is full but for its terminator.
        std::size_t got = (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk))
                              ? sizeof chunk - 1
                              : static_cast<std::size_t>(indicator);
        value.append(chunk, got);
        // SQL_SUCCESS_WITH_INFO, as returned when the rest did not fit in the chunk, loops for the
        // next piece. Plain success means this was the last piece.
        if (rc == SQL_SUCCESS) break;
    }
    return value;
}

int OdbcStatement::ColumnCount() {
    SQLSMALLINT count = 0;
    if (!Valid() || !SQL_SUCCEEDED(SQLNumResultCols(stmt_, &count))) return 0;
    return count;
}

long OdbcStatement::RowCount() {
    SQLLEN count = -1;
    // -1 is also returned when the statement is not valid or the driver call fails.
    if (!Valid() || !SQL_SUCCEEDED(SQLRowCount(stmt_, &count))) return -1;
    return static_cast<long>(count);
}

void OdbcStatement::CloseCursor() {
    if (Valid()) SQLFreeStmt(stmt_, SQL_CLOSE);
}

// Example: the name a"b with the quote '"' gives "a""b". A name containing any byte below 32, or
// 127, gives none.
std::optional<std::string> QuoteIdentifier(std::string_view name, char quote) {
    if (name.empty()) return std::nullopt;
    std::string result(1, quote);
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) return std::nullopt;
        result.push_back(c);
        if (c == quote) result.push_back(c);
    }
    result.push_back(quote);
    return result;
}

}  // namespace platform
