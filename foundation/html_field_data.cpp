// Field lines of a stored submission.
#include "foundation/html_field_data.h"

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

std::string_view UpToNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// A line that holds a colon with no blank before its first colon starts a field; any other line after a field
// line continues its value.
bool IsFieldHead(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon != std::string_view::npos && line.substr(0, colon).find(' ') == std::string_view::npos;
}

// The name part of a field line: the bytes before its first colon; nullopt when the line has no colon.
std::optional<std::string_view> NamePart(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return line.substr(0, colon);
}

std::string_view AfterColonSkippingBlanks(std::string_view line) {
    std::size_t at = line.find(':') + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return line.substr(at);
}

// Control bytes are dropped (a TAB only where keep_tabs allows it), a blank after a blank is dropped, every
// other byte is kept: letters beyond ASCII are data.
void AppendValueBytes(std::string_view bytes, bool keep_tabs, std::string& value) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            if (keep_tabs) value += c;
        } else if (byte < 32) {
            continue;
        } else if (c == ' ' && !value.empty() && value.back() == ' ') {
            continue;
        } else {
            value += c;
        }
    }
}

void TrimWhiteSpace(std::string& value) {
    constexpr std::string_view kWhite = " \t\r\n\v\f";
    const std::size_t first = value.find_first_not_of(kWhite);
    if (first == std::string::npos) {
        value.clear();
        return;
    }
    value.erase(value.find_last_not_of(kWhite) + 1);
    value.erase(0, first);
}

// Reads the continuation lines at the cursor into value (TABs dropped). The cursor is left on the line that
// ended the value, or at the end. last_content_end moves to where each continuation line's own line end begins.
void AppendContinuationLines(TextCursor& cursor, std::string& value, std::size_t& last_content_end) {
    std::string line;
    for (;;) {
        const std::size_t line_start = cursor.position;
        if (!ReadNextLine(cursor, line)) return;
        if (IsFieldHead(line)) {
            cursor.position = line_start;
            return;
        }
        AppendValueBytes(line, false, value);
        last_content_end = line_start + line.size();
    }
}

}  // namespace

void CHtmlFieldData::SetText(std::optional<std::string> text) {
    text_ = std::move(text);
    if (text_) text_->erase(UpToNul(*text_).size());
}

bool CHtmlFieldData::GetLine(std::string& line, std::size_t& position) const {
    TextCursor cursor(TextView(), position);
    if (!ReadNextLine(cursor, line)) return false;
    line += "\r\n";
    position = cursor.position;
    return true;
}

bool CHtmlFieldData::GetFieldValue(std::string_view name, std::string& value) const {
    value.clear();
    TextCursor cursor(TextView());
    std::string line;
    while (ReadNextLine(cursor, line)) {
        const auto name_part = NamePart(line);
        if (!name_part || !platform::EqualsNoCase(*name_part, name)) continue;
        AppendValueBytes(AfterColonSkippingBlanks(line), true, value);
        std::size_t content_end = 0;
        AppendContinuationLines(cursor, value, content_end);
        TrimWhiteSpace(value);
        return true;
    }
    return false;
}

bool CHtmlFieldData::GetNextField(std::string& name, std::string& value, std::size_t& position) const {
    name.clear();
    value.clear();
    TextCursor cursor(TextView(), position);
    std::string line;
    while (ReadNextLine(cursor, line)) {
        const auto name_part = NamePart(line);
        if (!name_part) continue;
        name.assign(*name_part);
        AppendValueBytes(AfterColonSkippingBlanks(line), false, value);
        std::size_t content_end = 0;
        AppendContinuationLines(cursor, value, content_end);
        TrimWhiteSpace(value);
        position = cursor.position;
        return true;
    }
    position = cursor.position;
    return false;
}

std::size_t CHtmlFieldData::FindFieldLine(std::string_view name) const {
    // The same line that GetFieldValue reads: the first whose name part equals the name.
    TextCursor cursor(TextView());
    std::string line;
    for (;;) {
        const std::size_t line_start = cursor.position;
        if (!ReadNextLine(cursor, line)) return std::string::npos;
        const auto name_part = NamePart(line);
        if (name_part && platform::EqualsNoCase(*name_part, name)) return line_start;
    }
}

void CHtmlFieldData::FieldExtent(std::size_t line_start, std::size_t& content_end, std::size_t& extent_end) const {
    TextCursor cursor(TextView(), line_start);
    std::string line;
    ReadNextLine(cursor, line);
    content_end = line_start + line.size();
    std::string ignored;
    AppendContinuationLines(cursor, ignored, content_end);
    extent_end = cursor.position;
}

std::string CHtmlFieldData::ReplaceFieldLine(std::string_view name, std::string_view current_value,
                                             std::string_view new_value) {
    if (!text_) return {};
    const std::size_t start = FindFieldLine(name);
    if (start == std::string::npos) return *text_;
    if (!current_value.empty()) {
        std::string present;
        GetFieldValue(name, present);
        if (FindStringNoCase(present, current_value) == std::string_view::npos) return *text_;
    }
    std::size_t content_end = 0;
    std::size_t extent_end = 0;
    FieldExtent(start, content_end, extent_end);
    std::string line(UpToNul(name));
    line += ": ";
    line += UpToNul(new_value);
    text_->replace(start, content_end - start, line);
    return *text_;
}

std::string CHtmlFieldData::ReplaceFieldValue(std::string_view new_value, std::string_view name) {
    std::string present;
    if (!GetFieldValue(name, present)) return text_ ? *text_ : std::string();
    return ReplaceFieldLine(name, present, new_value);
}

std::string CHtmlFieldData::SetFieldValue(std::string_view name, std::string_view value) {
    std::string present;
    if (GetFieldValue(name, present)) return ReplaceFieldLine(name, present, value);
    if (!text_) text_.emplace();
    // A last line without its line end would swallow the new line into its value.
    if (!text_->empty() && text_->back() != '\n' && text_->back() != '\r') *text_ += "\r\n";
    *text_ += UpToNul(name);
    *text_ += ": ";
    *text_ += UpToNul(value);
    *text_ += "\r\n";
    return *text_;
}

std::string CHtmlFieldData::RemoveField(std::string_view name) {
    if (!text_) return {};
    const std::size_t start = FindFieldLine(name);
    if (start == std::string::npos) return *text_;
    std::size_t content_end = 0;
    std::size_t extent_end = 0;
    FieldExtent(start, content_end, extent_end);
    text_->erase(start, extent_end - start);
    return *text_;
}

bool CHtmlFieldData::GetFieldValues(const std::vector<std::string>& names, std::vector<std::string>& values) const {
    std::string value;
    for (const auto& name : names) {
        GetFieldValue(name, value);
        values.push_back(value);
    }
    return true;
}

}  // namespace foundation
