// One connection to an ODBC data source through unixODBC: one ODBC 3 environment per process, autocommit,
// no cursor library, and never a driver-manager prompt.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

namespace platform {

// The message text of the handle's first diagnostic record; empty when the driver gave none.
std::string OdbcDiagnosticMessage(SQLSMALLINT handle_type, SQLHANDLE handle);

class OdbcConnection {
public:
    OdbcConnection() = default;
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Connects with a connection text ("DSN=...;" or "Driver=...;...") and no prompt; an open connection
    // is closed first. False (the driver's message kept) when it cannot connect or the text is empty.
    bool Connect(std::string_view connection_text);
    void Disconnect();
    bool IsConnected() const { return connected_; }

    // The character that quotes identifiers for this driver; '"' when it names none.
    char IdentifierQuote();
    // The escape of `_` and `%` in catalogue search patterns; empty when the driver has none.
    const std::string& SearchPatternEscape();

    const std::string& LastMessage() const { return last_message_; }
    SQLHDBC Handle() const { return dbc_; }

private:
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    bool info_read_ = false;
    char quote_ = '"';
    std::string escape_;
    std::string last_message_;
};

}  // namespace platform
