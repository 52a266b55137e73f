#include "foundation/odbc_default_data_source.h"

#include <filesystem>
#include <string>

#include "platform/odbc_data_sources.h"

namespace foundation {

bool WriteDefaultDataSource(std::string_view name) {
    std::error_code error;
    auto database = std::filesystem::absolute(std::filesystem::path(kDefaultDatabaseFile), error);
    if (error) return false;
    std::string why;
    // Several programs share the file: a writer waits for another's lock instead of failing at once.
    return platform::WriteUserDataSource(name, kEmbeddedDriver,
                                         {{"Database", database.string()}, {"Timeout", "100000"}}, why);
}

}  // namespace foundation
