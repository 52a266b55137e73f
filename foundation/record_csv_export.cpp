// CSV export of a received record.
#include "foundation/record_csv_export.h"

#include "foundation/export_definition.h"
#include "foundation/html_field_data.h"
#include "foundation/record_form_lookup.h"
#include "foundation/whole_file.h"
#include "platform/path_names.h"

namespace foundation {

namespace {

// One item of a comma format: in quotes, a quote inside doubled, so the columns stay where they are.
void AppendQuotedItem(std::string_view item, std::string& out) {
    out += '"';
    for (const char c : item) {
        if (c == '"') out += '"';
        out += c;
    }
    out += "\",";
}

// One item of a TAB format: a TAB inside would start a new column.
void AppendTabItem(std::string_view item, std::string& out) {
    for (const char c : item) out += c == '\t' ? ' ' : c;
    out += '\t';
}

void AppendLine(const std::vector<std::string>& items, bool comma, std::string& out) {
    for (const auto& item : items) {
        if (comma) AppendQuotedItem(item, out);
        else AppendTabItem(item, out);
    }
    out += "\r\n";
}

}  // namespace

std::string BuildRecordCsvText(const std::vector<std::string>& column_names, const std::vector<std::string>& values,
                               int format_code) {
    bool comma = false;
    bool heading = false;
    switch (format_code) {
        case kExportCommaWithout: comma = true; break;
        case kExportTabWithout: break;
        case kExportCommaWith: comma = true; heading = true; break;
        case kExportTabWith: heading = true; break;
        default: return {};
    }
    std::string text;
    if (heading) AppendLine(column_names, comma, text);
    AppendLine(values, comma, text);
    return text;
}

bool ExportRecordAsCsvFile(std::string_view record_text, std::string_view form, std::string_view export_folder) {
    if (export_folder.empty()) return true;
    const CHtmlFieldData record{std::string(record_text)};
    const std::string name_field = CurrentRecordFormLookup().GetNameFieldOfForm(form);
    std::string name;
    if (!name_field.empty()) record.GetFieldValue(name_field, name);

    std::vector<std::string> field_names, column_names, values;
    int format_code = 0;
    // A hand-written definition may name no format: it would give a file of one empty line.
    if (!GetExportDefinition(field_names, form, column_names, format_code) || format_code == 0) return false;
    record.GetFieldValues(field_names, values);

    std::string path(export_folder);
    path += '\\';
    path += platform::MakeSafeFileName(name);
    path += ".csv";
    return WriteBufferToFile(path, BuildRecordCsvText(column_names, values, format_code));
}

}  // namespace foundation
