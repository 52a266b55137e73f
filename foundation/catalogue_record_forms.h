// The form catalogue answering what record names and the record export ask of it.
#pragma once

#include "foundation/form_template_list.h"
#include "foundation/record_form_lookup.h"

namespace foundation {

// A view of a catalogue that lives at least as long as this object. Start-up installs one over the program's
// catalogue with ScopedRecordFormLookup.
class CatalogueRecordForms final : public RecordFormLookup {
public:
    explicit CatalogueRecordForms(const CHtmlFormTemplateList& forms) : forms_(forms) {}

    int FormCount() const override;
    std::string GetKeyFieldForText(std::string_view text) const override;
    // An empty name field belongs to no form: a form without a name field names no records.
    std::string GetFormNameByKeyField(std::string_view name_field) const override;
    bool GetCompanyNameFlag(std::string_view name_field) const override;
    std::string GetSecondNameField(std::string_view name_field) const override;
    std::string GetNameFieldOfForm(std::string_view form) const override;

private:
    const CHtmlFormTemplateList& forms_;
};

}  // namespace foundation
