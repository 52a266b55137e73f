// Reaching the record store's data source: File DSNs, the file that names the data source, and creating
// the data source the first time.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/form_odbc_base.h"
#include "foundation/odbc_default_data_source.h"
#include "platform/message_sink.h"
#include "platform/odbc_data_sources.h"
#include "platform/odbc_statement.h"
#include "tests/foundation/odbc_test_forms.h"
#include "tests/support/current_folder.h"
#include "tests/support/odbc_test_sources.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace foundation;
using test_support::OdbcDriverKind;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// BuildOdbcConnectionText needs an [ODBC] header, matched in any case. It starts with DSN=<name>;
// and turns each line end after the header into a semicolon, so a last line without a line end
// gets no trailing semicolon. A file without the header, or an empty file, yields an empty text.
TEST(OdbcConnectionText, FileDsnSettingsFollowTheName) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"[ODBC]\r\nDRIVER=SQL Server\r\nSERVER=main\r\n", "ODBC;DSN=VexilSQL;DRIVER=SQL Server;SERVER=main;"},
        {"[odbc]\r\nDRIVER=SQL Server\r\nSERVER=main\r\n", "ODBC;DSN=VexilSQL;DRIVER=SQL Server;SERVER=main;"},
        {"[ODBC]\nDRIVER=SQLite3\nDatabase=/x.db", "ODBC;DSN=VexilSQL;DRIVER=SQLite3;Database=/x.db"},
        {"[ODBC]", "ODBC;DSN=VexilSQL;"},
        {"DRIVER=SQL Server\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildOdbcConnectionText("VexilSQL", c.file), c.text) << c.file;
}

// The fixture runs in a temporary current folder and records shown messages through the sink.
// NewStore hands each store the test's form source and an id callback. The lambda captures this,
// so every store built by one test draws ids from the same CountingIds.
class OdbcConnectionTest : public ::testing::Test {
protected:
    CFormOdbcBase NewStore() {
        return CFormOdbcBase(forms, [this](std::string& id) { return ids(id); });
    }

    test_support::TempFolder folder;
    test_support::ScopedCurrentFolder current{folder.path()};
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped_sink{sink};
    test_support::TestOdbcForms forms;
    test_support::CountingIds ids;
};

// With no File DSN present, Open connects by data source name, and one COdbc can be opened twice.
// An empty or unknown name fails.
TEST_F(OdbcConnectionTest, WithoutAFileDsnTheDataSourceIsUsedByName) {
    test_support::OdbcTestDatabase database(OdbcDriverKind::Sqlite, folder.path());
    {
        COdbc odbc;
        EXPECT_TRUE(odbc.Open(database.Name())) << odbc.LastMessage();
        EXPECT_TRUE(odbc.Open(database.Name()));
    }
    // The File DSN folder holds no "VexilSQL.dsn": plain connect, and no file is made.
    EXPECT_TRUE(fs::is_empty(database.Sources().FileDsnFolder()));
    COdbc nameless;
    EXPECT_FALSE(nameless.Open(""));
    EXPECT_FALSE(nameless.Open("Missing"));
}

// A File DSN named after the data source redirects the connection to other.db, where the Loan
// table made through the store is then found by a second connection. Emptying the file yields no
// connection text, so a later Open goes back to the data source's own database, where Loan has no
// columns.
TEST_F(OdbcConnectionTest, AFileDsnOverridesTheDataSource) {
    test_support::OdbcTestDatabase database(OdbcDriverKind::Sqlite, folder.path());
    const fs::path dsn = database.Sources().FileDsnFolder() / (database.Name() + ".dsn");
    WriteFileBytes(dsn, "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + (folder / "other.db").string() + "\r\n");
    forms.Set(test_support::TestOdbcForms::Loan());
    auto store = NewStore();
    ASSERT_TRUE(store.Open(database.Name())) << store.LastMessage();
    ASSERT_EQ(store.CreateFormTable("Loan"), 0) << store.LastMessage();
    std::string key;
    ASSERT_TRUE(store.InsertRecord(key, "Loan", "Name: Ann\r\n"));
    store.Close();

    COdbc other;
    ASSERT_TRUE(other.Open(database.Name()));
    std::vector<std::string> names;
    EXPECT_EQ(other.ListTableColumns("Loan", names), kTableColumnsListed);
    WriteFileBytes(dsn, "");  // now the data source's own database, which has no table
    COdbc own;
    ASSERT_TRUE(own.Open(database.Name()));
    names.clear();
    EXPECT_EQ(own.ListTableColumns("Loan", names), kTableHasNoColumns);
}

// Connect takes the data source name from VexilSQL.dat in the current folder. An empty file gives
// no connection, and writing the test database's name makes Connect succeed.
TEST_F(OdbcConnectionTest, AnEmptyNameFileKeepsTheTextStore) {
    test_support::OdbcTestDatabase database(OdbcDriverKind::Sqlite, folder.path());
    WriteFileBytes("VexilSQL.dat", "");
    auto store = NewStore();
    EXPECT_FALSE(store.Connect());
    WriteFileBytes("VexilSQL.dat", database.Name());
    EXPECT_TRUE(store.Connect()) << store.LastMessage();
}

// With a creator installed and no VexilSQL.dat, Connect shows the prompt and writes a user data
// source for SQLite3 with its database in the current folder. It records the name in VexilSQL.dat,
// and no PWD key reaches the ini file.
TEST_F(OdbcConnectionTest, TheFirstConnectCreatesTheDefaultDataSource) {
    test_support::OdbcTestSources sources(folder.path());
    SetDataSourceCreator(WriteDefaultDataSource);
    auto store = NewStore();
    bool connected = store.Connect();
    // The creator is cleared before any check so that it does not stay installed for later tests.
    SetDataSourceCreator(nullptr);
    EXPECT_TRUE(connected) << store.LastMessage();
    EXPECT_EQ(sink.messages, (std::vector<std::string>{kCreateDataSourcePrompt, kDataSourceAdded}));
    EXPECT_EQ(ReadFileBytes("VexilSQL.dat"), "VexilSQL");
    std::string ini = ReadFileBytes(sources.DataSourceFile());
    EXPECT_NE(ini.find("[VexilSQL]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Driver=SQLite3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Database=" + (fs::current_path() / "VexilSQL.db").string()), std::string::npos) << ini;
    EXPECT_EQ(ini.find("PWD"), std::string::npos);
    forms.Set(test_support::TestOdbcForms::Loan());
    // Creating a table through the same store makes VexilSQL.db appear in the current folder.
    EXPECT_EQ(store.CreateFormTable("Loan"), 0) << store.LastMessage();
    EXPECT_TRUE(fs::exists("VexilSQL.db"));
}

// With no creator set, the prompt is followed by the not-added message, Connect fails and no
// VexilSQL.dat is written.
TEST_F(OdbcConnectionTest, TheConsoleCannotCreateADataSource) {
    test_support::OdbcTestSources sources(folder.path());
    auto store = NewStore();
    EXPECT_FALSE(store.Connect());
    EXPECT_EQ(sink.messages, (std::vector<std::string>{kCreateDataSourcePrompt, kDataSourceNotAdded}));
    EXPECT_FALSE(fs::exists("VexilSQL.dat"));
}

// WriteUserDataSource refuses a password key in either spelling shown, pwd or Password. It reports
// the first refusal through error and leaves VexilSQL out of the data source list, so a password
// can reach the driver only another way, here libpq's password file.
TEST_F(OdbcConnectionTest, APostgresDataSourceKeepsNoPassword) {
    test_support::OdbcTestDatabase database(OdbcDriverKind::Postgres, folder.path(), "Server");
    std::string error;
    EXPECT_FALSE(platform::WriteUserDataSource("VexilSQL", "PostgreSQL Unicode", {{"Servername", "127.0.0.1"}, {"pwd", "x"}},
                                               error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::WriteUserDataSource("VexilSQL", "PostgreSQL Unicode", {{"Password", "x"}}, error));
    std::string ini = ReadFileBytes(database.Sources().DataSourceFile());
    EXPECT_EQ(ini.find("VexilSQL"), std::string::npos) << ini;

    // The server now asks for a password over TCP; it comes from libpq's password file.
    {
        platform::OdbcConnection admin;
        ASSERT_TRUE(admin.Connect(database.ConnectionText())) << admin.LastMessage();
        platform::OdbcStatement statement(admin);
        ASSERT_TRUE(statement.Execute("ALTER USER postgres PASSWORD 'secret'")) << statement.LastMessage();
        WriteFileBytes(database.Postgres()->folder / "data" / "pg_hba.conf",
                       "local all all trust\nhost all all 127.0.0.1/32 scram-sha-256\n");
        ASSERT_TRUE(statement.Execute("SELECT pg_reload_conf()")) << statement.LastMessage();
    }
    COdbc refused;
    EXPECT_FALSE(refused.Open("Server"));
    WriteFileBytes("pgpass", "127.0.0.1:" + std::to_string(database.Postgres()->port) + ":*:postgres:secret\n");
    // libpq ignores a password file that group or others can read, hence owner-only permissions.
    fs::permissions("pgpass", fs::perms::owner_read | fs::perms::owner_write);
    setenv("PGPASSFILE", (folder / "pgpass").c_str(), 1);
    COdbc odbc;
    bool opened = odbc.Open("Server");
    // The variable is unset right after the open so it does not reach later tests.
    unsetenv("PGPASSFILE");
    EXPECT_TRUE(opened) << odbc.LastMessage();
    // The data-source list does not hold the password after the connect either.
    EXPECT_EQ(ReadFileBytes(database.Sources().DataSourceFile()).find("secret"), std::string::npos);
}

}  // namespace
