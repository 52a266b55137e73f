/*
 * Load and Save walk the same entries_ in the same order, so line i always maps to the i-th member
 * added. Load writes through the stored pointers and Save reads through them, so the bound members
 * must outlive this object.
 */
#include "foundation/property_list.h"

#include "foundation/int_text.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"

namespace foundation {

bool CPropertyListFromClass::Load() {
    const WholeFile file = ReadWholeFile(file_name_);
    if (!file) return false;
    TextCursor cursor(file.bytes);
    std::string line;
    for (const auto& entry : entries_) {
        // A short file stops here: the remaining members keep their values and Load still returns
        // true.
        if (!ReadNextLine(cursor, line)) break;
        switch (entry.kind) {
        case Kind::Text:
            *entry.text = line;
            break;
        case Kind::Integer:
            *entry.integer = ParseDecimalInt(line);
            break;
        case Kind::Flag:
            *entry.flag = ParseDecimalInt(line) != 0;
            break;
        }
    }
    return true;
}

bool CPropertyListFromClass::Save() const {
    std::string text;
    for (const auto& entry : entries_) {
        switch (entry.kind) {
        case Kind::Text:
            // Turning CR and LF into blanks keeps one line per entry, so Load reads every later
            // member from its own line.
            for (const char c : *entry.text) text += (c == '\r' || c == '\n') ? ' ' : c;
            break;
        case Kind::Integer:
            text += std::to_string(*entry.integer);
            break;
        case Kind::Flag:
            text += *entry.flag ? "1" : "0";
            break;
        }
        text += "\r\n";
    }
    return WriteStringToFile(text, file_name_);
}

}  // namespace foundation
