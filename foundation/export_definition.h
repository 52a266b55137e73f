// A form's CSV export definition: which fields are written, under which column names and in which format.
// The definition "1" of form F lives in "export/F/1.txt".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The format codes that GetExportDefinition gives.
inline constexpr int kExportCommaWithout = 1;  // "COMMAWO": comma, no heading line
inline constexpr int kExportTabWithout = 2;    // "TABWO": TAB, no heading line
inline constexpr int kExportCommaWith = 3;     // "COMMAW": comma, the column names as heading line
inline constexpr int kExportTabWith = 4;       // "TABW": TAB, the column names as heading line

// The definition name that the program uses.
inline constexpr std::string_view kExportDefinitionName = "1";

struct CExportListEntry {
    std::string column_name;
    std::string field_name;
    bool operator==(const CExportListEntry&) const = default;
};

// Which formats a definition file names; a hand-written file may name several or none.
struct ExportFormatFlags {
    bool comma_with = false;
    bool comma_without = false;
    bool tab_with = false;
    bool tab_without = false;
    bool operator==(const ExportFormatFlags&) const = default;
};

// Takes a definition file's text apart: a pair whose value is exactly one of the four format words sets its
// flag (the key is not looked at); then each "(" ... ")" block gives one entry from its FIELDNAME and
// COLUMNNAME. A text cut anywhere ends the reading with what was read.
void ParseExportDefinition(std::string_view text, ExportFormatFlags& flags, std::vector<CExportListEntry>& entries);

// The format code of the first flag set in the order COMMAW, COMMAWO, TABW, TABWO; 0 when none is set.
int ExportFormatCode(const ExportFormatFlags& flags);

// "export/<form>/<name>.txt"; empty when the form or definition name is empty or could leave its folder.
std::string ExportDefinitionPath(std::string_view form, std::string_view definition_name);

// Reads the definition file. False when it is missing or unreadable, or the names could leave the folder.
bool ReadExportDefinition(std::string_view form, std::string_view definition_name, ExportFormatFlags& flags,
                          std::vector<CExportListEntry>& entries);

// Reads definition "1": the field names and column names in definition order (parallel lists, replaced) and
// the format code; format_code is left as the caller set it when the file names no format. False when missing.
bool GetExportDefinition(std::vector<std::string>& field_names, std::string_view form,
                         std::vector<std::string>& column_names, int& format_code);

}  // namespace foundation
