// The form catalogue: every form type's template, sorted by form name, and the questions the system asks it
// (which form a record text belongs to, which fields name its submitter).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/form_page_lookup.h"
#include "foundation/form_template.h"
#include "foundation/get_next_file.h"

namespace foundation {

class CFormDBase;

class CHtmlFormTemplateList {
public:
    CHtmlFormTemplateList() = default;
    virtual ~CHtmlFormTemplateList() = default;
    CHtmlFormTemplateList(const CHtmlFormTemplateList&) = delete;
    CHtmlFormTemplateList& operator=(const CHtmlFormTemplateList&) = delete;

    // Inserts the template before the first one whose name is greater (ASCII case ignored; after equal names),
    // and makes the form's record folder "data\<form>" (an existing one is fine). A template without a valid
    // form name is refused (false) and no folder is made.
    bool Add(std::unique_ptr<CHtmlFormTemplate> form);

    // The first template of that name, ASCII case ignored; null when none.
    CHtmlFormTemplate* FindByName(std::string_view form_name) const;

    // Deletes the first template of that name; false when none.
    bool Remove(std::string_view form_name);

    // The first template whose name field and colon open a line of the record text (case ignored). A template
    // with an empty name field identifies nothing.
    bool IdentifyForm(std::string_view record_text, std::string& form_name) const;
    CHtmlFormTemplate* FindByRecordText(std::string_view record_text) const;
    // The template of the record stored under the key, read from the store in use; null when there is no such
    // record or no template identifies it.
    CHtmlFormTemplate* FindByRecordKey(CFormDBase& store, std::string_view record_key) const;

    // With exactly one template, its name field whatever the text; otherwise the name field of the template the
    // text identifies, empty when none.
    std::string GetKeyFieldForText(std::string_view record_text) const;

    // Lookups by a template's name field (case ignored): the first template that has it.
    bool GetCompanyNameFlag(std::string_view name_field) const;  // false when none
    bool GetSecondNameField(std::string_view name_field, std::string& second_name_field) const;
    std::string GetFormNameByKeyField(std::string_view name_field) const;  // empty when none

    // Some template sends its new records to the new-file list.
    bool AnyUsesNewFileList() const;

    std::size_t size() const { return forms_.size(); }
    bool empty() const { return forms_.empty(); }
    CHtmlFormTemplate& operator[](std::size_t index) const { return *forms_[index]; }
    std::vector<std::unique_ptr<CHtmlFormTemplate>>::const_iterator begin() const { return forms_.begin(); }
    std::vector<std::unique_ptr<CHtmlFormTemplate>>::const_iterator end() const { return forms_.end(); }

private:
    const CHtmlFormTemplate* FindByNameField(std::string_view name_field) const;

    std::vector<std::unique_ptr<CHtmlFormTemplate>> forms_;
};

// Reads the form types of the program folder: every "Config\*.txt" in name order (ASCII case ignored), and
// the form names File New offers.
class CLoadHtmlFormTemplate {
public:
    // The template of the next configuration file, or null at the end. A file that cannot be read, or that
    // holds no valid form name, is skipped with a message naming it.
    std::unique_ptr<CHtmlFormTemplate> GetNextTemplate();

    // The names of the configuration files up to their first point; when "Config" holds none, those of every
    // file in "srchtm". False (empty name) at the end. Names that are no valid form names are passed over.
    bool GetFirstFormName(std::string& form_name);
    bool GetNextFormName(std::string& form_name);

private:
    CGetNextFile configs_{"Config", "*.txt"};
    CGetNextFile names_;
};

// Adds every template of the program folder to the list; the number added.
int LoadFormCatalogue(CHtmlFormTemplateList& list);

// The page lookup of the form tools over this catalogue (SetFormPageLookup). The catalogue must outlive the
// lookup: a program sets it once after loading the catalogue it keeps for its lifetime.
FormPageLookup FormPageLookupFor(const CHtmlFormTemplateList& list);

}  // namespace foundation
