/*
 * Wraps one ODBC connection handle taken from a single process-wide environment. Connect first
 * drops any earlier connection and leaves a reason in last_message_ when it fails. The identifier
 * quote and the search escape are asked of the driver once per successful connection, the first
 * time either is wanted.
 */
#include "platform/odbc_connection.h"


namespace platform {
namespace {

// The process's one ODBC environment, made on first use and kept until the process ends, so that no
// connection ever outlives it.
SQLHENV Environment() {
    // A function-local static runs this once, even across threads. If allocation fails, the
    // environment stays null and every later Connect fails.
    static SQLHENV env = []() -> SQLHENV {
        SQLHENV handle = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) return SQL_NULL_HENV;
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

}  // namespace

std::string OdbcDiagnosticMessage(SQLSMALLINT handle_type, SQLHANDLE handle) {
    if (handle == SQL_NULL_HANDLE) return {};
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Only the first diagnostic record is read; its text becomes the message, and a failed lookup
    // gives an empty one.
    SQLRETURN rc = SQLGetDiagRec(handle_type, handle, 1, state, &native, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc)) return {};
    return std::string(reinterpret_cast<char*>(text));
}

OdbcConnection::~OdbcConnection() {
    Disconnect();
}

bool OdbcConnection::Connect(std::string_view connection_text) {
    Disconnect();
    last_message_.clear();
    if (connection_text.empty()) {
        last_message_ = "No data source named.";
        return false;
    }
    SQLHENV env = Environment();
    if (env == SQL_NULL_HENV || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc_))) {
        dbc_ = SQL_NULL_HDBC;
        last_message_ = "The ODBC driver manager could not be started.";
        return false;
    }
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    std::string text(connection_text);
    SQLCHAR out[1024];
    SQLSMALLINT out_length = 0;
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                    sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The message is read before the handle is freed, because the diagnostics live on that
        // handle.
        last_message_ = OdbcDiagnosticMessage(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
        return false;
    }
    connected_ = true;
    info_read_ = false;
    return true;
}

void OdbcConnection::Disconnect() {
    if (dbc_ == SQL_NULL_HDBC) return;
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    connected_ = false;
}

char OdbcConnection::IdentifierQuote() {
    // Only a call made while connected marks the information as read, so a call before Connect
    // does not stop a later query.
    if (!info_read_ && connected_) {
        info_read_ = true;
        SQLCHAR text[16] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length)) && length > 0 &&
            text[0] != ' ') {
            quote_ = static_cast<char>(text[0]);
        }
        SQLCHAR escape[16] = {};
        if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length))) {
            escape_ = reinterpret_cast<char*>(escape);
        }
    }
    return quote_;
}

const std::string& OdbcConnection::SearchPatternEscape() {
    // Makes sure both driver answers have been asked for before escape_ is returned.
    IdentifierQuote();
    return escape_;
}

}  // namespace platform
