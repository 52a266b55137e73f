// A record text with the names under which the trees, owner grids and document titles show it:
// "Lee, Ann", "03-15-11-Lee, Ann", "Contact-Lee, Ann - 03-15-2011".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/html_field_data.h"

namespace foundation {

// Reads a stored record's text by its key; nullopt when the store has no such record. Start-up installs the
// record store's reader program-wide; without one, no record is found.
using RecordTextReader = std::function<std::optional<std::string>(std::string_view key)>;

class ScopedRecordTextReader {
public:
    explicit ScopedRecordTextReader(RecordTextReader reader);
    ~ScopedRecordTextReader();
    ScopedRecordTextReader(const ScopedRecordTextReader&) = delete;
    ScopedRecordTextReader& operator=(const ScopedRecordTextReader&) = delete;

private:
    RecordTextReader previous_;
};

// The record of this key, through the installed reader.
std::optional<std::string> ReadStoredRecordText(std::string_view key);

// Marks the constructor that reads the record of a key from the store.
struct StoredRecordKey {
    std::string_view key;
};

class CHtmlAppField : public CHtmlFieldData {
public:
    // Wraps a record text (nullopt: the null text).
    CHtmlAppField(std::optional<std::string> text, std::string name_field, std::string second_name_field);
    // Wraps the stored record of the key; the null text when there is none.
    CHtmlAppField(StoredRecordKey key, std::string name_field, std::string second_name_field);

    const std::string& NameField() const { return name_field_; }
    const std::string& SecondNameField() const { return second_name_field_; }
    bool CompanyNameFlag() const { return company_name_flag_; }
    void SetCompanyNameFlag(bool on) { company_name_flag_ = on; }
    bool UseFormDefaults() const { return use_form_defaults_; }
    void SetUseFormDefaults(bool on) { use_form_defaults_ = on; }

    // The value of the name field, as it stands for a company, else written "Last, First". A company is told
    // by the second name field's value being filled in when there is a second name field, else by the
    // company-name flag. With the use-form-defaults flag on, the flag, and a missing second name field, come
    // from the form whose name field this is.
    void GetDisplayName(std::string& name) const;
    // As GetDisplayName; without a name field of its own, the catalogue's name field for this text, which is
    // given back.
    void GetDisplayNameForKey(std::string& name, std::string& name_field) const;
    // "<name>: <creation_date>".
    void GetNameColonDate(std::string& text) const;
    // "<name> - <creation_date>", the form's name before it (PrefixFormName).
    void GetNameDashDate(std::string& text, bool use_form_defaults);
    // "<date>-<name>": the creation_date cut to 19 characters, MM-DD-YYYY shortened to MM-DD-YY; the form's
    // name before it (PrefixFormName).
    void GetShortDateDashName(std::string& text, bool use_form_defaults);
    // Puts "<form>-" before the text when this object has no name field of its own and the catalogue holds
    // more than one form, the form being the one with this name field (nothing when none has it).
    void PrefixFormName(std::string& text, std::string_view name_field) const;
    // 100 when the stored record of the key equals this text (ASCII case ignored), else 0; 0 when either is
    // missing.
    int MatchStoredRecord(std::string_view key) const;

private:
    std::string DisplayNameFor(std::string_view name_field) const;

    std::string name_field_;
    std::string second_name_field_;
    bool company_name_flag_ = false;
    // On from the start, so that document titles follow the form as the trees do.
    bool use_form_defaults_ = true;
};

}  // namespace foundation
