// PostgreSQL (through psqlODBC) and SQLite (through the SQLite3 driver) answer over unixODBC.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <string>

#include "tests/support/peers.h"

namespace {

// Collects every diagnostic record of the handle as "STATE: message" lines, numbering from 1 until
// SQLGetDiagRec no longer returns SQL_SUCCESS. The state buffer holds the five-character SQLSTATE
// plus its NUL.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6], text[512];
    SQLINTEGER native;
    SQLSMALLINT length;
    std::string result;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &length) == SQL_SUCCESS; ++i) {
        result += std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(text) + "\n";
    }
    return result;
}

// Connects, creates a table, inserts a row with a bound parameter and reads it back.
void RoundTrip(const std::string& connection_string) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    // The ODBC version must be set on the environment before a connection handle can be allocated
    // from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    // SQL_DRIVER_NOPROMPT forbids any dialog, so the connection string must be complete.
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connection_string.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Diagnostics(SQL_HANDLE_DBC, dbc);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)));

    // Closing the cursor after each statement lets the same statement handle run the next one.
    auto exec = [&](const char* sql) {
        SQLRETURN r = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
        EXPECT_TRUE(SQL_SUCCEEDED(r)) << sql << "\n" << Diagnostics(SQL_HANDLE_STMT, stmt);
        SQLFreeStmt(stmt, SQL_CLOSE);
    };
    // The quotes keep the mixed-case names as written; PostgreSQL folds unquoted identifiers to
    // lower case.
    exec("CREATE TABLE \"Contact\" (\"id\" INTEGER, \"Name\" VARCHAR(100))");

    // The comma inside the value shows that the bound parameter arrives as a single value.
    std::string name = "Lee, Ann";
    // The driver reads name and name_length at SQLExecute, so both must stay alive until then; the
    // length tells it how many bytes to send.
    SQLLEN name_length = static_cast<SQLLEN>(name.size());
    ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(stmt, (SQLCHAR*)"INSERT INTO \"Contact\" VALUES (7, ?)", SQL_NTS)));
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, name.data(), 0, &name_length);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(stmt))) << Diagnostics(SQL_HANDLE_STMT, stmt);
    // Drops the parameter binding before the handle is reused for the SELECT.
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    SQLFreeStmt(stmt, SQL_CLOSE);

    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"SELECT \"id\", \"Name\" FROM \"Contact\"", SQL_NTS)))
        << Diagnostics(SQL_HANDLE_STMT, stmt);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    SQLINTEGER id = 0;
    // 101 bytes hold up to 100 characters of VARCHAR(100) plus the NUL.
    char text[101] = {};
    SQLLEN indicator;
    SQLGetData(stmt, 1, SQL_C_SLONG, &id, 0, &indicator);
    SQLGetData(stmt, 2, SQL_C_CHAR, text, sizeof text, &indicator);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(std::string(text), name);
    // A second fetch finding no data proves there is exactly one row.
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);

    // Handles are released in the reverse order of their allocation, disconnecting before the
    // connection handle is freed.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

TEST(OdbcPeers, PostgresqlThroughPsqlOdbc) {
    auto postgres = test_support::StartPostgresPeer();
    RoundTrip(postgres->OdbcConnectionString());
}

TEST(OdbcPeers, SqliteFileThroughSqlite3Driver) {
    test_support::TempFolder folder;
    RoundTrip(test_support::SqliteOdbcConnectionString(folder / "records.db"));
    // The driver wrote the database to the path given in the connection string.
    EXPECT_TRUE(std::filesystem::exists(folder / "records.db"));
}

}  // namespace
