// A small form catalogue for tests of record names and exports, standing in until a test loads the real one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/record_form_lookup.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace test_support {

// One form of the catalogue: its name, the field holding a record's name, whether that name is a
// company's, and a second name field.
struct FakeForm {
    std::string name, name_field;
    bool company = false;
    std::string second_name_field;
};

class FakeRecordForms final : public foundation::RecordFormLookup {
public:
    explicit FakeRecordForms(std::vector<FakeForm> forms) : forms_(std::move(forms)) {}

    int FormCount() const override { return static_cast<int>(forms_.size()); }
    std::string GetKeyFieldForText(std::string_view text) const override {
        // With a single form, its name field is returned whatever the text holds. Otherwise the
        // first form whose "field:" label appears in the text (ASCII case ignored) wins. For
        // example, "Client: Ann" picks the form with field "Client", and no match gives an empty
        // string.
        if (forms_.size() == 1) return forms_.front().name_field;
        for (const auto& form : forms_) {
            if (foundation::FindStringNoCase(text, form.name_field + ":") != std::string_view::npos)
                return form.name_field;
        }
        return {};
    }
    std::string GetFormNameByKeyField(std::string_view field) const override {
        const FakeForm* form = ByNameField(field);
        return form ? form->name : std::string();
    }
    bool GetCompanyNameFlag(std::string_view field) const override {
        const FakeForm* form = ByNameField(field);
        return form && form->company;
    }
    std::string GetSecondNameField(std::string_view field) const override {
        const FakeForm* form = ByNameField(field);
        return form ? form->second_name_field : std::string();
    }
    std::string GetNameFieldOfForm(std::string_view name) const override {
        for (const auto& form : forms_) {
            if (platform::EqualsNoCase(form.name, name)) return form.name_field;
        }
        return {};
    }

private:
    // An empty field never matches, so the three lookups by field give an empty string or false
    // for it. When name fields repeat, the first form is taken.
    const FakeForm* ByNameField(std::string_view field) const {
        for (const auto& form : forms_) {
            if (!field.empty() && platform::EqualsNoCase(form.name_field, field)) return &form;
        }
        return nullptr;
    }

    std::vector<FakeForm> forms_;
};

}  // namespace test_support
