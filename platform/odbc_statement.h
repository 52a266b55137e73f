// One ODBC statement on a connection: texts bound as parameters, a forward-only cursor of one row at a time,
// and values read whole, however long.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc_connection.h"

namespace platform {

class OdbcStatement {
public:
    explicit OdbcStatement(OdbcConnection& connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Runs the statement with each `?` bound to the next text (as long character data; a text that is not
    // valid UTF-8 is sent as its Latin-1 reading). A cursor left open by an earlier run is closed first.
    // True on success; a searched UPDATE or DELETE that touched no row is a success with RowCount() 0.
    bool Execute(std::string_view sql, const std::vector<std::string>& parameters = {});

    // The catalogue's columns of tables whose name matches the search pattern (SQLColumns).
    bool Columns(std::string_view table_pattern);

    // The next row; false at the end or on an error (then LastMessage() is set).
    bool Fetch();
    // The column's value (1-based) of the fetched row, read whole; none for a null value or an error.
    std::optional<std::string> GetText(int column);
    int ColumnCount();
    // Rows changed by the last INSERT, UPDATE or DELETE; -1 when the driver cannot tell.
    long RowCount();
    // Closes the cursor; the statement can run again.
    void CloseCursor();

    bool Valid() const { return stmt_ != SQL_NULL_HSTMT; }
    const std::string& LastMessage() const { return last_message_; }

private:
    bool Check(SQLRETURN rc);

    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::string last_message_;
};

// The identifier in the driver's quotation marks, an embedded one doubled; none for an empty name or one
// that holds a control character.
std::optional<std::string> QuoteIdentifier(std::string_view name, char quote);

}  // namespace platform
