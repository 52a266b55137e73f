// The driver manager's settings: the folder of File DSNs, and user data sources written without a dialog.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// FILEDSNPATH of the section [ODBC] in the driver list "odbcinst.ini" (ODBCSYSINI is honoured); empty when
// it is not set.
std::string OdbcFileDsnFolder();

// Adds or replaces the user data source `name` for `driver` in the user's "odbc.ini" (ODBCINI is
// honoured) with the attributes given. Passwords stay out of it: a password attribute ("PWD",
// "Password", any case) is refused and nothing is written. False (and why) on failure.
bool WriteUserDataSource(std::string_view name, std::string_view driver,
                         const std::vector<std::pair<std::string, std::string>>& attributes, std::string& error);

}  // namespace platform
