/*
 * Turns a record's "name: value" text into parallel lists of column names and values, and builds
 * such text from a row. CollectRowValues cuts the text into lines with SplitLines, then uses
 * FieldColon to tell field lines from continuation lines, so each field's value runs up to the
 * next field line. RecordTextOfRow writes one field line per column, in column order.
 */
#include "foundation/odbc_row_values.h"

#include "platform/ascii_case.h"

namespace foundation {
namespace {

// The lines of a text, without their ends (CR LF, CR or LF).
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one line end, so it gives no empty line between; a lone CR or LF counts
        // as one. For example "a\r\nb" gives "a", "b", and "a\n\nb" gives "a", "", "b". A final
        // line end adds no empty line because the loop stops at the text's end.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// The position of the colon that makes a field line; npos for a continuation line.
std::size_t FieldColon(std::string_view line) {
    std::size_t colon = line.find(':');
    // A colon at position 0 has no name before it, so ":x" is treated as a continuation line.
    if (colon == std::string_view::npos || colon == 0) return std::string_view::npos;
    // For example "Note to self: x" has a blank before its colon, so it continues the field above
    // it.
    if (line.substr(0, colon).find(' ') != std::string_view::npos) return std::string_view::npos;
    return colon;
}

}  // namespace

void CollectRowValues(std::string_view text, const std::vector<OdbcColumn>& columns,
                      std::vector<std::string>& column_names, std::vector<std::string>& values) {
    // Marks the columns already filled, so a field that appears again is skipped and its first
    // value stays.
    std::vector<bool> taken(columns.size(), false);
    std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t colon = FieldColon(lines[i]);
        // Lines before the first field line also land here and are dropped.
        if (colon == std::string_view::npos) continue;  // a continuation line of a dropped field
        std::string_view name = lines[i].substr(0, colon);
        std::size_t column = 0;
        while (column < columns.size() && !platform::EqualsNoCase(columns[column].field_name, name)) ++column;
        std::size_t next = i + 1;
        while (next < lines.size() && FieldColon(lines[next]) == std::string_view::npos) ++next;
        if (column == columns.size() || taken[column]) {
            // The loop's ++i then lands on the next field line, skipping the dropped field's
            // continuation lines.
            i = next - 1;
            continue;
        }
        taken[column] = true;
        std::string_view first = lines[i].substr(colon + 1);
        std::size_t blanks = first.find_first_not_of(' ');
        // Only blanks are skipped, not TABs; a value of blanks alone becomes empty.
        std::string value(blanks == std::string_view::npos ? std::string_view() : first.substr(blanks));
        std::size_t last = next;
        while (last > i + 1 && lines[last - 1].empty()) --last;
        for (std::size_t k = i + 1; k < last; ++k) {
            value += "\r\n";
            value += lines[k];
        }
        column_names.push_back(columns[column].column_name);
        values.push_back(std::move(value));
        i = next - 1;
    }
}

std::string RecordTextOfRow(const std::vector<OdbcColumn>& columns, const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        text += columns[i].field_name;
        text += ": ";
        // A column with no value still gets its line, written as "field: " with nothing after it.
        if (i < values.size()) text += values[i];
        text += "\r\n";
    }
    return text;
}

}  // namespace foundation
