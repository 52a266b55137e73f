// A private driver list and user data-source file for one test (ODBCSYSINI, ODBCINI), so that tests never
// read or write the machine's own, and the data source "VexilSQL" on either driver the store supports.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/peers.h"
#include "tests/support/temp_folder.h"

namespace test_support {

enum class OdbcDriverKind { Sqlite, Postgres };

class OdbcTestSources {
public:
    // Points the driver manager at the process's driver list (the system's drivers, and FILEDSNPATH naming
    // an emptied FileDsnFolder()) and at an empty "odbc.ini" in `folder` until the object goes.
    explicit OdbcTestSources(const std::filesystem::path& folder);
    ~OdbcTestSources();
    OdbcTestSources(const OdbcTestSources&) = delete;
    OdbcTestSources& operator=(const OdbcTestSources&) = delete;

    // The folder FILEDSNPATH names; empty at the start of each test.
    std::filesystem::path FileDsnFolder() const;
    // Appends a data source section to "odbc.ini".
    void AddDataSource(const std::string& name, const std::string& body);
    std::filesystem::path DataSourceFile() const { return folder_ / "odbc.ini"; }

private:
    std::filesystem::path folder_;
    std::string old_sysini_, old_ini_;
    bool had_sysini_ = false, had_ini_ = false;
};

// One database for a test on the chosen driver, reachable as the data source Name(). For PostgreSQL a
// throwaway cluster is started, with a database of its own. The driver manager keeps data sources it has
// read for the life of the process, so each test's data source has a name of its own unless one is given.
class OdbcTestDatabase {
public:
    OdbcTestDatabase(OdbcDriverKind kind, const std::filesystem::path& folder, std::string name = "");
    const std::string& Name() const { return name_; }
    OdbcTestSources& Sources() { return *sources_; }
    // A connection text that reaches the database directly (no data source).
    std::string ConnectionText() const { return connection_text_; }
    // The data source's section body, for writing it under another name.
    std::string DataSourceBody() const { return body_; }
    PostgresPeer* Postgres() { return postgres_.get(); }

private:
    std::unique_ptr<PostgresPeer> postgres_;
    std::unique_ptr<OdbcTestSources> sources_;
    std::string connection_text_;
    std::string body_;
    std::string name_;
};

}  // namespace test_support
