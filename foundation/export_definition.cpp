// Export definition files and the query the received-record export uses.
#include "foundation/export_definition.h"

#include "foundation/form_name.h"
#include "foundation/report_key_value.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

// A name that becomes one path part: no separator, no parent step.
bool IsSafePathPart(std::string_view name) {
    // Rejects an empty name, any slash or backslash, any "..", and an embedded NUL, so the name
    // always stays exactly one path part.
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

void ParseExportDefinition(std::string_view text, ExportFormatFlags& flags, std::vector<CExportListEntry>& entries) {
    flags = {};
    // The text ends at its first NUL, as a C string would.
    text = text.substr(0, text.find('\0'));
    std::size_t position = 0;
    std::string key, value;
    // Reads the head, which is the key/value pairs before the first block. Reading stops where no
    // pair can be read, and position is left at that character.
    while (ReadReportKeyValue(text, position, key, value)) {
        // Only the exact upper-case words count: "commaw" names no format.
        if (value == "COMMAW") flags.comma_with = true;
        else if (value == "COMMAWO") flags.comma_without = true;
        else if (value == "TABW") flags.tab_with = true;
        else if (value == "TABWO") flags.tab_without = true;
    }
    // A text with no block after the head gives flags only.
    if (position >= text.size()) return;
    ++position;  // the "{" (or whatever stopped the head)
    SkipReportWhiteSpace(text, position);
    // Each block opens with "(" after white space; any other character ends the list and keeps the
    // entries read so far.
    while (position < text.size() && text[position] == '(') {
        ++position;
        SkipReportWhiteSpace(text, position);
        CExportListEntry entry;
        while (ReadReportKeyValue(text, position, key, value)) {
            if (key == "COLUMNNAME") entry.column_name = value;
            else if (key == "FIELDNAME") entry.field_name = value;
        }
        // A block that lacks FIELDNAME or COLUMNNAME still adds an entry with that name empty.
        // When a key is repeated, its last value is kept.
        entries.push_back(std::move(entry));
        // The bounds check keeps a cut text from moving position past its end.
        if (position < text.size()) ++position;  // the ")"
        SkipReportWhiteSpace(text, position);
    }
}

int ExportFormatCode(const ExportFormatFlags& flags) {
    if (flags.comma_with) return kExportCommaWith;
    if (flags.comma_without) return kExportCommaWithout;
    if (flags.tab_with) return kExportTabWith;
    if (flags.tab_without) return kExportTabWithout;
    return 0;
}

std::string ExportDefinitionPath(std::string_view form, std::string_view definition_name) {
    // An empty result tells ReadExportDefinition to fail without touching the disk.
    if (!IsValidFormName(form) || !IsSafePathPart(form) || !IsSafePathPart(definition_name)) return {};
    std::string path = "export/";
    path += form;
    path += '/';
    path += definition_name;
    path += ".txt";
    return path;
}

bool ReadExportDefinition(std::string_view form, std::string_view definition_name, ExportFormatFlags& flags,
                          std::vector<CExportListEntry>& entries) {
    // Flags are cleared even when reading fails. Entries are appended to, not cleared.
    flags = {};
    const std::string path = ExportDefinitionPath(form, definition_name);
    if (path.empty()) return false;
    const WholeFile file = ReadWholeFile(path);
    if (!file) return false;
    ParseExportDefinition(file.bytes, flags, entries);
    return true;
}

bool GetExportDefinition(std::vector<std::string>& field_names, std::string_view form,
                         std::vector<std::string>& column_names, int& format_code) {
    ExportFormatFlags flags;
    std::vector<CExportListEntry> entries;
    if (!ReadExportDefinition(form, kExportDefinitionName, flags, entries)) return false;
    field_names.clear();
    column_names.clear();
    for (const auto& entry : entries) {
        field_names.push_back(entry.field_name);
        column_names.push_back(entry.column_name);
    }
    // Example: a file naming both TABW and COMMAWO gives code 1 (COMMAWO), because the comma flags
    // are checked before the TAB flags.
    if (const int code = ExportFormatCode(flags); code != 0) format_code = code;
    return true;
}

}  // namespace foundation
