// Display names of stored records.
#include "foundation/html_app_field.h"

#include <utility>

#include "foundation/person_name.h"
#include "foundation/record_form_lookup.h"
#include "platform/ascii_case.h"

namespace foundation {

namespace {

// The program-wide reader, empty at first, so ReadStoredRecordText finds nothing until a
// ScopedRecordTextReader installs one.
RecordTextReader& InstalledReader() {
    static RecordTextReader reader;
    return reader;
}

// The longest creation date that the short name takes.
constexpr std::size_t kMaxShortDateLength = 19;

}  // namespace

// The new reader is swapped in and the one it replaces is kept, so the destructor can restore it.
// Nested scopes unwind in reverse order, each putting back the reader it found.
ScopedRecordTextReader::ScopedRecordTextReader(RecordTextReader reader)
    : previous_(std::exchange(InstalledReader(), std::move(reader))) {}

ScopedRecordTextReader::~ScopedRecordTextReader() { InstalledReader() = std::move(previous_); }

std::optional<std::string> ReadStoredRecordText(std::string_view key) {
    const RecordTextReader& reader = InstalledReader();
    if (!reader) return std::nullopt;
    return reader(key);
}

CHtmlAppField::CHtmlAppField(std::optional<std::string> text, std::string name_field, std::string second_name_field)
    : CHtmlFieldData(std::move(text)),
      name_field_(std::move(name_field)),
      second_name_field_(std::move(second_name_field)) {}

CHtmlAppField::CHtmlAppField(StoredRecordKey key, std::string name_field, std::string second_name_field)
    : CHtmlAppField(ReadStoredRecordText(key.key), std::move(name_field), std::move(second_name_field)) {}

std::string CHtmlAppField::DisplayNameFor(std::string_view name_field) const {
    const RecordFormLookup& forms = CurrentRecordFormLookup();
    std::string value;
    GetFieldValue(name_field, value);
    // With form defaults on, the catalogue supplies both the flag and a missing second name field.
    // A filled second field then overrides the flag. For example, a second field whose value is
    // "Acme" gives a company, and the name is shown as written, not as "Last, First".
    bool company = use_form_defaults_ ? forms.GetCompanyNameFlag(name_field) : company_name_flag_;
    std::string second = second_name_field_;
    if (second.empty() && use_form_defaults_) second = forms.GetSecondNameField(name_field);
    if (!second.empty()) {
        std::string second_value;
        GetFieldValue(second, second_value);
        company = !second_value.empty();
    }
    return company ? value : FormatNameLastFirst(value);
}

void CHtmlAppField::GetDisplayName(std::string& name) const { name = DisplayNameFor(name_field_); }

void CHtmlAppField::GetDisplayNameForKey(std::string& name, std::string& name_field) const {
    // Without a name field of its own, the catalogue picks one from the text. With a single form,
    // that form's field is used whatever the text holds.
    name_field = name_field_.empty() ? CurrentRecordFormLookup().GetKeyFieldForText(TextView()) : name_field_;
    name = DisplayNameFor(name_field);
}

void CHtmlAppField::GetNameColonDate(std::string& text) const {
    std::string name_field, date;
    GetDisplayNameForKey(text, name_field);
    GetFieldValue("creation_date", date);
    text += ": ";
    text += date;
}

void CHtmlAppField::GetNameDashDate(std::string& text, bool use_form_defaults) {
    use_form_defaults_ = use_form_defaults;
    std::string name_field, date;
    GetDisplayNameForKey(text, name_field);
    GetFieldValue("creation_date", date);
    text += " - ";
    text += date;
    PrefixFormName(text, name_field);
}

void CHtmlAppField::GetShortDateDashName(std::string& text, bool use_form_defaults) {
    use_form_defaults_ = use_form_defaults;
    std::string date, name, name_field;
    GetFieldValue("creation_date", date);
    // A date longer than 19 characters is cut first, so only a bare 10-character date is shortened
    // below.
    if (date.size() > kMaxShortDateLength) date.resize(kMaxShortDateLength);
    // For example, "03-15-2011" becomes "03-15-" plus "11", giving "03-15-11". A date with a time
    // after it is longer than 10 and stays whole.
    if (date.size() == 10) date = date.substr(0, 6) + date.substr(8, 2);  // MM-DD-YYYY -> MM-DD-YY
    GetDisplayNameForKey(name, name_field);
    text = date + "-" + name;
    PrefixFormName(text, name_field);
}

void CHtmlAppField::PrefixFormName(std::string& text, std::string_view name_field) const {
    const RecordFormLookup& forms = CurrentRecordFormLookup();
    // An object given its own name field, or a catalogue of one form, gets no prefix.
    if (!name_field_.empty() || forms.FormCount() <= 1) return;
    const std::string form = forms.GetFormNameByKeyField(name_field);
    if (form.empty()) return;
    text = form + "-" + text;
}

int CHtmlAppField::MatchStoredRecord(std::string_view key) const {
    const std::optional<std::string> stored = ReadStoredRecordText(key);
    // When the store lacks the record or this object holds the null text, the result is 0, not a
    // mismatch score.
    if (!stored || !HasText()) return 0;
    // The comparison ends at a NUL, as the text kept here does.
    const std::string_view stored_text = std::string_view(*stored).substr(0, stored->find('\0'));
    return platform::EqualsNoCase(stored_text, TextView()) ? 100 : 0;
}

}  // namespace foundation
