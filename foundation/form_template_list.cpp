// The form catalogue.
#include "foundation/form_template_list.h"

#include <algorithm>

#include "foundation/form_dbase.h"
#include "foundation/form_name.h"
#include "foundation/html_field_data.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"
#include "platform/folders.h"
#include "platform/message_sink.h"
#include "platform/path_names.h"

namespace foundation {

bool CHtmlFormTemplateList::Add(std::unique_ptr<CHtmlFormTemplate> form) {
    // The position is before the first form whose name sorts after the new one, ignoring case,
    // which keeps the list sorted. An equal name is not rejected; it goes after the existing one.
    if (!form || !IsValidFormName(form->form_name)) return false;
    const auto after = std::find_if(forms_.begin(), forms_.end(), [&](const auto& existing) {
        return platform::CompareNoCase(existing->form_name, form->form_name) > 0;
    });
    // A folder that cannot be made shows up when the first record is stored there.
    platform::MakeFolder(FormRecordFolder(form->form_name));
    forms_.insert(after, std::move(form));
    return true;
}

// Returns the first match by name, ignoring ASCII case.
CHtmlFormTemplate* CHtmlFormTemplateList::FindByName(std::string_view form_name) const {
    for (const auto& form : forms_) {
        if (platform::EqualsNoCase(form->form_name, form_name)) return form.get();
    }
    return nullptr;
}

// Removes only the first match; the form's folder and files are left alone.
bool CHtmlFormTemplateList::Remove(std::string_view form_name) {
    const auto found = std::find_if(forms_.begin(), forms_.end(), [&](const auto& form) {
        return platform::EqualsNoCase(form->form_name, form_name);
    });
    if (found == forms_.end()) return false;
    forms_.erase(found);
    return true;
}

CHtmlFormTemplate* CHtmlFormTemplateList::FindByRecordText(std::string_view record_text) const {
    // A record belongs to the form whose name field it holds, found as the record readers find a field.
    const CHtmlFieldData record{std::string(record_text)};
    // Forms are tried in list order, so when a record holds the name fields of two forms, the one
    // earlier in the sort wins. A form with an empty name field never matches.
    for (const auto& form : forms_) {
        if (!form->name_field.empty() && record.FindFieldLine(form->name_field) != std::string::npos) return form.get();
    }
    return nullptr;
}

CHtmlFormTemplate* CHtmlFormTemplateList::FindByRecordKey(CFormDBase& store, std::string_view record_key) const {
    // None when the store cannot read the record.
    const std::optional<std::string> text = store.ReadRecord(record_key);
    return text ? FindByRecordText(*text) : nullptr;
}

bool CHtmlFormTemplateList::IdentifyForm(std::string_view record_text, std::string& form_name) const {
    const CHtmlFormTemplate* form = FindByRecordText(record_text);
    // Cleared when no form matches.
    form_name = form ? form->form_name : std::string();
    return form != nullptr;
}

std::string CHtmlFormTemplateList::GetKeyFieldForText(std::string_view record_text) const {
    // With exactly one form its name field is returned without looking at the text.
    if (forms_.size() == 1) return forms_.front()->name_field;
    const CHtmlFormTemplate* form = FindByRecordText(record_text);
    return form ? form->name_field : std::string();
}

const CHtmlFormTemplate* CHtmlFormTemplateList::FindByNameField(std::string_view name_field) const {
    for (const auto& form : forms_) {
        // Ignores ASCII case; an empty argument matches a form whose name field is empty.
        if (platform::EqualsNoCase(form->name_field, name_field)) return form.get();
    }
    return nullptr;
}

bool CHtmlFormTemplateList::GetCompanyNameFlag(std::string_view name_field) const {
    const CHtmlFormTemplate* form = FindByNameField(name_field);
    return form && form->company_name_flag;
}

bool CHtmlFormTemplateList::GetSecondNameField(std::string_view name_field, std::string& second_name_field) const {
    const CHtmlFormTemplate* form = FindByNameField(name_field);
    second_name_field = form ? form->second_name_field : std::string();
    return form != nullptr;
}

std::string CHtmlFormTemplateList::GetFormNameByKeyField(std::string_view name_field) const {
    const CHtmlFormTemplate* form = FindByNameField(name_field);
    return form ? form->form_name : std::string();
}

bool CHtmlFormTemplateList::AnyUsesNewFileList() const {
    return std::any_of(forms_.begin(), forms_.end(), [](const auto& form) { return form->new_file_list; });
}

std::unique_ptr<CHtmlFormTemplate> CLoadHtmlFormTemplate::GetNextTemplate() {
    std::string stored_path;
    // A config that cannot be read or holds an invalid form name is reported and skipped, and the
    // loop moves to the next path. Null comes back only when the paths run out.
    while (configs_.GetNextPath(stored_path)) {
        const std::string path = platform::ToPlatformPath(stored_path);
        const WholeFile file = ReadWholeFile(path);
        // Without a template, every mail of the form would later be taken for an unknown form: say so.
        if (!file.ok()) {
            platform::ShowMessage("Could not open " + path, platform::MessageKind::Error);
            continue;
        }
        auto form = std::make_unique<CHtmlFormTemplate>();
        form->LoadConfig(file.bytes);
        if (!IsValidFormName(form->form_name)) {
            platform::ShowMessage("The configuration file " + path + " holds no valid form name.",
                                  platform::MessageKind::Error);
            continue;
        }
        return form;
    }
    return nullptr;
}

bool CLoadHtmlFormTemplate::GetFirstFormName(std::string& form_name) {
    names_.Reset("Config", "*.txt", CGetNextFile::Mode::Files);
    // With no configuration files, form names come from the page folder's file titles instead;
    // either way the listing is reset before reading.
    if (names_.Count() == 0) {
        names_.Reset("srchtm", "*.*", CGetNextFile::Mode::Files);
    } else {
        names_.Reset("Config", "*.txt", CGetNextFile::Mode::Files);
    }
    return GetNextFormName(form_name);
}

bool CLoadHtmlFormTemplate::GetNextFormName(std::string& form_name) {
    // Titles that are not valid form names are skipped; at the end the name is cleared.
    while (names_.GetNextTitle(form_name)) {
        if (IsValidFormName(form_name)) return true;
    }
    form_name.clear();
    return false;
}

int LoadFormCatalogue(CHtmlFormTemplateList& list) {
    CLoadHtmlFormTemplate loader;
    int added = 0;
    while (auto form = loader.GetNextTemplate()) added += list.Add(std::move(form)) ? 1 : 0;
    return added;
}

FormPageLookup FormPageLookupFor(const CHtmlFormTemplateList& list) {
    // The lambda holds the list by reference, so the list must outlive every copy of the lookup,
    // for example the one kept by SetFormPageLookup.
    return [&list](std::string_view form_name) -> std::optional<FormPageInfo> {
        if (const CHtmlFormTemplate* form = list.FindByName(form_name)) {
            return FormPageInfo{form->page_path, form->show_only_form};
        }
        return std::nullopt;
    };
}

}  // namespace foundation
