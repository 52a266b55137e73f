/*
 * Gives ODBC tests their own configuration. Each process gets one driver list in a temporary
 * folder, copied from /etc/odbcinst.ini with an [ODBC] FILEDSNPATH section put in front. Each test
 * gets an empty odbc.ini, and ODBCSYSINI and ODBCINI point at the list and that file until
 * OdbcTestSources ends and puts the old values back. OdbcTestDatabase builds on this: it picks a
 * data-source name, prepares the database on SQLite or on a PostgreSQL peer, and registers it
 * through AddDataSource.
 */
#include "tests/support/odbc_test_sources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/odbc_connection.h"
#include "platform/odbc_data_sources.h"
#include "platform/odbc_statement.h"

namespace fs = std::filesystem;

namespace test_support {
namespace {

// A missing file gives an empty string, which then fails the [SQLite3] check in ProcessDriverList.
std::string SystemDriverList() {
    std::ifstream in("/etc/odbcinst.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `had` tells an unset variable apart from an empty one, so Restore can unset it again instead of
// leaving it set to empty.
void Remember(const char* name, std::string& old, bool& had) {
    const char* value = std::getenv(name);
    had = value != nullptr;
    if (value) old = value;
}

void Restore(const char* name, const std::string& old, bool had) {
    if (had) {
        setenv(name, old.c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

// The driver manager keeps the driver list it has read for the life of the process, so every test of a
// process shares one list (and one File DSN folder), made on first use and removed at exit.
struct ProcessDriverList {
    ProcessDriverList() {
        // The process id in the folder name keeps test processes that run side by side apart.
        folder = fs::temp_directory_path() / ("ledgerwell-odbc-" + std::to_string(getpid()));
        fs::create_directories(folder / "dsn");
        std::string drivers = SystemDriverList();
        if (drivers.find("[SQLite3]") == std::string::npos) throw PeerError("the SQLite3 ODBC driver is not installed");
        // The system's driver sections follow unchanged, so driver names stay the same as in
        // /etc/odbcinst.ini.
        WriteFileBytes(folder / "odbcinst.ini", "[ODBC]\nFILEDSNPATH=" + (folder / "dsn").string() + "\n\n" + drivers);
    }
    ~ProcessDriverList() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

const ProcessDriverList& DriverListOfProcess() {
    // A function-local static is built on the first call and destroyed at process exit, which
    // removes the folder.
    static ProcessDriverList list;
    return list;
}

OdbcTestSources::OdbcTestSources(const fs::path& folder) : folder_(folder) {
    Remember("ODBCSYSINI", old_sysini_, had_sysini_);
    Remember("ODBCINI", old_ini_, had_ini_);
    const fs::path& system = DriverListOfProcess().folder;
    // Empties the FileDsn folder that an earlier test in the same process may have filled.
    for (auto& entry : fs::directory_iterator(system / "dsn")) fs::remove_all(entry.path());
    WriteFileBytes(DataSourceFile(), "");
    setenv("ODBCSYSINI", system.c_str(), 1);
    setenv("ODBCINI", DataSourceFile().c_str(), 1);
}

OdbcTestSources::~OdbcTestSources() {
    Restore("ODBCSYSINI", old_sysini_, had_sysini_);
    Restore("ODBCINI", old_ini_, had_ini_);
}

fs::path OdbcTestSources::FileDsnFolder() const {
    return DriverListOfProcess().folder / "dsn";
}

void OdbcTestSources::AddDataSource(const std::string& name, const std::string& body) {
    // Through the installer, which also drops the driver manager's cached copy of the file.
    std::string driver;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::istringstream lines(body);
    // Each "key=value" line becomes an attribute, except that Driver is kept apart as the driver
    // name. Lines without '=' are skipped. For example, "Driver=SQLite3\nDatabase=/x/records.db"
    // gives the driver "SQLite3" and one attribute (Database, /x/records.db).
    for (std::string line; std::getline(lines, line);) {
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "Driver") {
            driver = value;
        } else {
            attributes.emplace_back(key, value);
        }
    }
    std::string error;
    if (!platform::WriteUserDataSource(name, driver, attributes, error)) throw PeerError("odbc.ini: " + error);
}

OdbcTestDatabase::OdbcTestDatabase(OdbcDriverKind kind, const fs::path& folder, std::string name) : name_(std::move(name)) {
    // The count is shared across the process, so unnamed databases get VexilSQL1, then VexilSQL2,
    // and so on.
    static int made = 0;
    if (name_.empty()) name_ = "VexilSQL" + std::to_string(++made);
    sources_ = std::make_unique<OdbcTestSources>(folder);
    if (kind == OdbcDriverKind::Sqlite) {
        fs::path database = folder / "records.db";
        connection_text_ = SqliteOdbcConnectionString(database) + "Timeout=100000;";
        body_ = "Driver=SQLite3\nDatabase=" + database.string() + "\nTimeout=100000\n";
    } else {
        postgres_ = StartPostgresPeer();
        std::string port = std::to_string(postgres_->port);
        // A database of the test's own, made with the cluster's superuser.
        platform::OdbcConnection admin;
        if (!admin.Connect(postgres_->OdbcConnectionString())) throw PeerError("PostgreSQL: " + admin.LastMessage());
        platform::OdbcStatement create(admin);
        // The database is made through the peer's own connection text before the test's connection
        // text names it.
        if (!create.Execute("CREATE DATABASE records")) throw PeerError("PostgreSQL: " + create.LastMessage());
        connection_text_ = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port +
                           ";Database=records;Uid=postgres;";
        body_ = "Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + port +
                "\nDatabase=records\nUsername=postgres\n";
    }
    // Either kind ends up registered under name_ in this test's odbc.ini.
    sources_->AddDataSource(name_, body_);
}

}  // namespace test_support
