// What record texts need to know of the form catalogue: which form a name field belongs to, and how that form
// names its records. The catalogue answers through this view; start-up installs it program-wide.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

class RecordFormLookup {
public:
    virtual ~RecordFormLookup() = default;
    // How many forms the catalogue holds.
    virtual int FormCount() const = 0;
    // The name field of the only form, or of the first form whose name field and a colon occur in the text.
    virtual std::string GetKeyFieldForText(std::string_view text) const = 0;
    // The name of the form whose name field this is; empty when none.
    virtual std::string GetFormNameByKeyField(std::string_view name_field) const = 0;
    // The company-name flag of the form whose name field this is; false when none.
    virtual bool GetCompanyNameFlag(std::string_view name_field) const = 0;
    // The second name field of the form whose name field this is; empty when none.
    virtual std::string GetSecondNameField(std::string_view name_field) const = 0;
    // The name field of the named form; empty when the form is unknown.
    virtual std::string GetNameFieldOfForm(std::string_view form) const = 0;
};

// The program-wide view; without one installed, a catalogue without forms.
const RecordFormLookup& CurrentRecordFormLookup();

// Installs a view for the life of this object (start-up and tests), then puts the previous one back.
class ScopedRecordFormLookup {
public:
    explicit ScopedRecordFormLookup(const RecordFormLookup& lookup);
    ~ScopedRecordFormLookup();
    ScopedRecordFormLookup(const ScopedRecordFormLookup&) = delete;
    ScopedRecordFormLookup& operator=(const ScopedRecordFormLookup&) = delete;

private:
    const RecordFormLookup* previous_;
};

}  // namespace foundation
