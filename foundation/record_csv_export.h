// A received record written as a CSV file in its form's export definition, for another system to pick up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The file text in one of the four format codes (kExportCommaWithout ...): the column names as a heading line
// for the "with" formats, then one line of values. Every item carries its comma or TAB, the last one too, and
// each line ends with CR LF. Comma formats put each item in double quotes and double a quote inside it; TAB
// formats turn a TAB inside an item into a blank. Empty for an unknown code.
std::string BuildRecordCsvText(const std::vector<std::string>& column_names, const std::vector<std::string>& values,
                               int format_code);

// Writes "<export folder>\<name>.csv", name being the record's value of its form's name field made safe as a
// file name, under the whole-file lock. True when the export folder is empty (nothing to do) or every byte was
// written; false, writing nothing, when the form has no export definition or it names no format, and false when
// the file cannot be written.
bool ExportRecordAsCsvFile(std::string_view record_text, std::string_view form, std::string_view export_folder);

}  // namespace foundation
