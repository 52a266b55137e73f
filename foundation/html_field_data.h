// The text of one stored submission: lines of "Name: value", read, changed, added and removed by field name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Fields that any record may carry besides its form's own, in the order the record stores give them columns.
inline constexpr std::array<std::string_view, 6> kSystemFieldNames = {
    "Single_Opt_In", "Double_Opt_In", "XYZ99_file_owner", "creation_time", "creation_date", "File_Seen",
};

// One record text. A record that the store could not read is the null text: it reads as a record without
// fields, and adding a field to it starts from an empty text. Field names are compared with ASCII case folded.
// A NUL byte ends the text: the bytes after it are not kept.
//
// A field's extent is its line and the continuation lines that follow it; a line ends with CR LF, CR or LF.
// A following line continues the value unless it holds a colon with no blank before its first colon (then it
// is the next field's line). Empty lines continue the value.
class CHtmlFieldData {
public:
    CHtmlFieldData() = default;
    explicit CHtmlFieldData(std::optional<std::string> text) { SetText(std::move(text)); }
    virtual ~CHtmlFieldData() = default;
    CHtmlFieldData(const CHtmlFieldData&) = default;
    CHtmlFieldData& operator=(const CHtmlFieldData&) = default;
    CHtmlFieldData(CHtmlFieldData&&) = default;
    CHtmlFieldData& operator=(CHtmlFieldData&&) = default;

    const std::optional<std::string>& Text() const { return text_; }
    bool HasText() const { return text_.has_value(); }
    // The text, or an empty text for the null text.
    std::string_view TextView() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    void SetText(std::optional<std::string> text);

    // The line at position with CR LF appended (whatever its own line end was); the position moves past one CR
    // and then one LF. False (empty line) at the end of the text or for the null text.
    bool GetLine(std::string& line, std::size_t& position) const;

    // The value of the first line whose name (the bytes before its first colon, not trimmed) equals name.
    // Blanks and TABs after the colon are skipped, a run of blanks becomes one, bytes below 32 are dropped
    // except a TAB on the field's own line, continuation lines are joined without a separator, and white
    // space is trimmed from both ends. False and an empty value when no line matches.
    bool GetFieldValue(std::string_view name, std::string& value) const;

    // Reads the field whose line is next from position (lines without a colon are passed over): its name and
    // value (TABs dropped throughout). The position is left on the line that ended the value. False at the end.
    bool GetNextField(std::string& name, std::string& value, std::size_t& position) const;

    // Where the line of the field begins (a line that starts with name and a colon); npos when there is none.
    std::size_t FindFieldLine(std::string_view name) const;

    // Replaces the field's extent by "name: new value", keeping the extent's last line end, when current value
    // is empty or occurs (ASCII case ignored) in the field's value as GetFieldValue reads it. Returns the text.
    std::string ReplaceFieldLine(std::string_view name, std::string_view current_value, std::string_view new_value);

    // ReplaceFieldLine with the field's present value: a present field is always replaced, an absent one is not
    // added. Returns the text.
    std::string ReplaceFieldValue(std::string_view new_value, std::string_view name);

    // Replaces a present field; otherwise appends "name: value" and CR LF, after a line end of its own when the
    // text does not end with one. Returns the text.
    std::string SetFieldValue(std::string_view name, std::string_view value);

    // Removes the field's extent through its last line end. Returns the text.
    std::string RemoveField(std::string_view name);

    // Appends to values, for each name in order, its value (empty for an absent field). Always true.
    bool GetFieldValues(const std::vector<std::string>& names, std::vector<std::string>& values) const;

private:
    // The end of the field extent whose line begins at line_start: just past the last line end, and where
    // that line end begins.
    void FieldExtent(std::size_t line_start, std::size_t& content_end, std::size_t& extent_end) const;

    std::optional<std::string> text_;
};

}  // namespace foundation
