/*
 * Writes user data source definitions through the unixODBC installer functions, and reads the File
 * DSN folder from the driver list. Every name, driver and attribute is checked before anything is
 * written, so a refused input leaves odbc.ini untouched. A failure partway through the attribute
 * writes stops at that attribute, and the ones already written stay in place.
 */
#include "platform/odbc_data_sources.h"

#include <odbcinst.h>

#include "platform/ascii_case.h"

namespace platform {
namespace {

std::string InstallerError() {
    DWORD code = 0;
    char text[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    // Only the first installer error record is read. If even that cannot be read, the fixed
    // fallback text is returned instead.
    if (SQLInstallerError(1, &code, text, sizeof text, &length) == SQL_SUCCESS) return text;
    return "The ODBC installer failed.";
}

bool IsPasswordAttribute(std::string_view key) {
    return EqualsNoCase(key, "PWD") || EqualsNoCase(key, "Password");
}

bool HasControlOrSeparator(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Brackets and '=' carry meaning in an ini file's section and key lines, and a control
        // byte such as a newline would start a new line, so any of them refuses the text.
        if (byte < 32 || byte == 127 || c == '[' || c == ']' || c == '=') return true;
    }
    return false;
}

}  // namespace

std::string OdbcFileDsnFolder() {
    char folder[4096] = {};
    int length = SQLGetPrivateProfileString("ODBC", "FILEDSNPATH", "", folder, sizeof folder, "odbcinst.ini");
    if (length <= 0) return {};
    return std::string(folder);
}

bool WriteUserDataSource(std::string_view name, std::string_view driver,
                         const std::vector<std::pair<std::string, std::string>>& attributes, std::string& error) {
    error.clear();
    if (name.empty() || HasControlOrSeparator(name) || driver.empty() || HasControlOrSeparator(driver)) {
        error = "The data source name or driver is not valid.";
        return false;
    }
    for (const auto& [key, value] : attributes) {
        if (IsPasswordAttribute(key)) {
            error = "A password is not stored in the data source.";
            return false;
        }
        // Values may hold brackets and '=', which only keys must avoid, but a CR or LF would split
        // the line and is refused.
        if (key.empty() || HasControlOrSeparator(key) || value.find_first_of("\r\n") != std::string::npos) {
            error = "The data source attribute " + key + " is not valid.";
            return false;
        }
    }
    std::string dsn(name);
    std::string driver_name(driver);
    // The config mode makes the writes below go to the user's odbc.ini. It is set back to
    // ODBC_BOTH_DSN afterwards, whether the writes succeeded or not.
    SQLSetConfigMode(ODBC_USER_DSN);
    bool ok = SQLWriteDSNToIni(dsn.c_str(), driver_name.c_str());
    for (const auto& [key, value] : attributes) {
        if (!ok) break;
        ok = SQLWritePrivateProfileString(dsn.c_str(), key.c_str(), value.c_str(), "odbc.ini");
    }
    if (!ok) error = InstallerError();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return ok;
}

}  // namespace platform
