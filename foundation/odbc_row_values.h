// The record text of a form's row and back: which lines of a record become which columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// One column of a form's table: the field name as the record text and the page spell it, and the column
// name as the table spells it (the same letters, maybe in another case).
struct OdbcColumn {
    std::string field_name;
    std::string column_name;
};

// Appends, in record order, the column and value of every field line of the text whose name is one of the
// columns (ASCII case ignored). A field line has a colon and no blank before its first colon; the value is
// the text after the colon (leading blanks skipped, TABs kept) and the continuation lines that follow it
// (lines without a colon, or with a blank before the first one), joined by CR LF, trailing empty lines
// dropped. A field that is not a column is dropped with its continuation lines; of a field that appears
// twice, the first stays.
void CollectRowValues(std::string_view text, const std::vector<OdbcColumn>& columns,
                      std::vector<std::string>& column_names, std::vector<std::string>& values);

// "field: value" and CR LF for every column, in column order.
std::string RecordTextOfRow(const std::vector<OdbcColumn>& columns, const std::vector<std::string>& values);

}  // namespace foundation
