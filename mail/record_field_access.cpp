/*
 * Reads and edits "Name: value" lines of a record text in place. FindField gives the offsets of
 * the first line whose name matches, and each function below works from those offsets, so a later
 * line with the same name is never read, replaced or removed.
 */
#include "mail/record_field_access.h"

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace mail {
namespace {

// Offsets of one line. start stays npos when no line matched, and every caller tests that first.
struct FieldLine {
    std::size_t start = std::string::npos;
    std::size_t content_end = 0;  // before the line end
    std::size_t end = 0;          // after the line end
};

FieldLine FindField(std::string_view text, std::string_view name) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t content_end = text.find_first_of("\r\n", start);
        if (content_end == std::string_view::npos) content_end = text.size();
        std::size_t end = content_end;
        // A line ends at CR, LF or CR LF, and one CR then one LF are taken. For "Name:
        // Ann\r\nCity:Oslo" and the name "city", this gives start 11, content_end 20 and end 20.
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        const std::string_view line = text.substr(start, content_end - start);
        const std::size_t colon = line.find(':');
        // The whole text before the first colon must match, so " Name:" or a line without a colon
        // never matches.
        if (colon != std::string_view::npos && platform::EqualsNoCase(line.substr(0, colon), name)) {
            return {start, content_end, end};
        }
        start = end;
    }
    return {};
}

}  // namespace

std::string RecordFieldValue(std::string_view record_text, std::string_view name) {
    const FieldLine field = FindField(record_text, name);
    if (field.start == std::string::npos) return {};
    const std::string_view line = record_text.substr(field.start, field.content_end - field.start);
    return std::string(foundation::TrimBlanks(line.substr(line.find(':') + 1)));
}

bool ReplaceRecordField(std::string& record_text, std::string_view name, std::string_view value) {
    const FieldLine field = FindField(record_text, name);
    if (field.start == std::string::npos) return false;
    // Only the content is replaced, so the old line end stays and the name is written as the
    // caller spelled it.
    record_text.replace(field.start, field.content_end - field.start, std::string(name) + ": " + std::string(value));
    return true;
}

void SetRecordField(std::string& record_text, std::string_view name, std::string_view value) {
    if (ReplaceRecordField(record_text, name, value)) return;
    if (!record_text.empty() && record_text.back() != '\n' && record_text.back() != '\r') record_text += "\r\n";
    record_text.append(name).append(": ").append(value).append("\r\n");
}

void RemoveRecordField(std::string& record_text, std::string_view name) {
    const FieldLine field = FindField(record_text, name);
    if (field.start != std::string::npos) record_text.erase(field.start, field.end - field.start);
}

}  // namespace mail
