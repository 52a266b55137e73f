// Record-name questions answered by the form catalogue.
#include "foundation/catalogue_record_forms.h"

namespace foundation {

int CatalogueRecordForms::FormCount() const { return static_cast<int>(forms_.size()); }

std::string CatalogueRecordForms::GetKeyFieldForText(std::string_view text) const {
    return forms_.GetKeyFieldForText(text);
}

std::string CatalogueRecordForms::GetFormNameByKeyField(std::string_view name_field) const {
    // An empty name field returns empty before the catalogue is asked, so a form whose own name
    // field is empty can never match it.
    if (name_field.empty()) return {};
    return forms_.GetFormNameByKeyField(name_field);
}

bool CatalogueRecordForms::GetCompanyNameFlag(std::string_view name_field) const {
    // The same rule holds here: an empty name field gives false without asking the catalogue.
    return !name_field.empty() && forms_.GetCompanyNameFlag(name_field);
}

std::string CatalogueRecordForms::GetSecondNameField(std::string_view name_field) const {
    std::string second;
    // The string starts empty, so both an empty name field and one the catalogue leaves unfilled
    // give an empty string.
    if (!name_field.empty()) forms_.GetSecondNameField(name_field, second);
    return second;
}

std::string CatalogueRecordForms::GetNameFieldOfForm(std::string_view form) const {
    const CHtmlFormTemplate* found = forms_.FindByName(form);
    // A form missing from the catalogue gives an empty name field.
    return found ? found->name_field : std::string();
}

}  // namespace foundation
