#include "tests/support/odbc_test_sources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/odbc_connection.h"
#include "platform/odbc_data_sources.h"
#include "platform/odbc_statement.h"

namespace fs = std::filesystem;

namespace test_support {
namespace {

std::string SystemDriverList() {
    std::ifstream in("/etc/odbcinst.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

OdbcTestSources::OdbcTestSources(const fs::path& folder) : folder_(folder) {
    Remember("ODBCSYSINI", old_sysini_, had_sysini_);
    Remember("ODBCINI", old_ini_, had_ini_);
    drivers_ = SystemDriverList();
    if (drivers_.find("[SQLite3]") == std::string::npos) throw PeerError("the SQLite3 ODBC driver is not installed");
    WriteFileBytes(DriverList(), drivers_);
    WriteFileBytes(DataSourceFile(), "");
    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", DataSourceFile().c_str(), 1);
}

OdbcTestSources::~OdbcTestSources() {
    Restore("ODBCSYSINI", old_sysini_, had_sysini_);
    Restore("ODBCINI", old_ini_, had_ini_);
}

void OdbcTestSources::SetFileDsnFolder(const fs::path& folder) {
    WriteFileBytes(DriverList(), "[ODBC]\nFILEDSNPATH=" + folder.string() + "\n\n" + drivers_);
}

void OdbcTestSources::AddDataSource(const std::string& name, const std::string& body) {
    // Through the installer, which also drops the driver manager's cached copy of the file.
    std::string driver;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::istringstream lines(body);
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

OdbcTestDatabase::OdbcTestDatabase(OdbcDriverKind kind, const fs::path& folder, const std::string& name) {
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
        if (!create.Execute("CREATE DATABASE records")) throw PeerError("PostgreSQL: " + create.LastMessage());
        connection_text_ = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port +
                           ";Database=records;Uid=postgres;";
        body_ = "Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + port +
                "\nDatabase=records\nUsername=postgres\n";
    }
    sources_->AddDataSource(name, body_);
}

}  // namespace test_support
