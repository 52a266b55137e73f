// The record store's data source: its default name, the file in the program folder that names it, and the
// embedded default (the SQLite3 driver on a database file in the program folder).
#pragma once

#include <string_view>

namespace foundation {

inline constexpr std::string_view kDefaultDataSourceName = "VexilSQL";
inline constexpr std::string_view kDefaultDatabaseFile = "VexilSQL.db";
inline constexpr std::string_view kEmbeddedDriver = "SQLite3";

// Writes the user data source `name` for the SQLite3 driver on the absolute path of "VexilSQL.db" in the
// program folder (the current one). No password is stored. True when written.
bool WriteDefaultDataSource(std::string_view name);

}  // namespace foundation
