// Key and value pairs of the report and export definition files.
#include "foundation/report_key_value.h"

#include "platform/ascii_case.h"

namespace foundation {

namespace {

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void SkipReportWhiteSpace(std::string_view text, std::size_t& position) {
    while (position < text.size() && IsLineSpace(text[position])) ++position;
}

bool ReadReportKeyValue(std::string_view text, std::size_t& position, std::string& key, std::string& value) {
    key.clear();
    value.clear();
    text = text.substr(0, text.find('\0'));
    if (position > text.size()) position = text.size();
    SkipReportWhiteSpace(text, position);
    if (position >= text.size()) return false;
    const char stop = text[position];
    if (stop == ')' || stop == '{' || stop == '}') return false;

    // CR and LF do not end a key: a line holding only a word runs on into the next line's key.
    while (position < text.size()) {
        const char c = text[position];
        if (c == ' ' || c == '\t' || c == ':' || c == '=') break;
        key += platform::AsciiUpper(c);
        ++position;
    }
    if (position >= text.size()) {
        key.clear();  // a key without a value is no pair
        return false;
    }

    while (position < text.size()) {
        const char c = text[position];
        if (c != ' ' && c != '\t' && c != ':' && c != '=') break;
        ++position;
    }
    const std::size_t value_start = position;
    while (position < text.size() && text[position] != '\r' && text[position] != '\n') ++position;
    value.assign(text.substr(value_start, position - value_start));
    const std::size_t last = value.find_last_not_of(" \t\r\n\v\f");
    value.erase(last == std::string::npos ? 0 : last + 1);
    SkipReportWhiteSpace(text, position);
    return true;
}

}  // namespace foundation
