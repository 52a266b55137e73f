/*
 * Connects received consent commands to the stored form records. GetFormOptInPolicy reads a form's
 * consent setting from the catalogue. ConfirmOptInCommand turns a confirmation key into a record
 * update. The key is taken out of the pending list first, so it is used up even when the record is
 * then not found or not changed.
 */
#include "mail/opt_in_commands.h"

#include "foundation/form_dbase.h"
#include "foundation/form_template_list.h"
#include "foundation/html_field_data.h"
#include "foundation/record_paths.h"
#include "mail/opt_in_manager.h"

namespace mail {

std::string GetFormOptInPolicy(const foundation::CHtmlFormTemplateList& forms, std::string_view form_name) {
    const foundation::CHtmlFormTemplate* form = forms.FindByName(form_name);
    if (!form || form->opt_in_check_field.empty()) return kSingleOptInField;
    return form->opt_in_check_field;
}

bool ConfirmOptInCommand(std::string_view received_text, foundation::CFormDBase& store) {
    const std::string key = OptInKeyFromCommand(received_text);
    std::string reference;
    if (!COptInManager().TakePending(key, reference)) return false;
    std::optional<std::string> record;
    std::string record_key = reference;
    // The SQL store is read only under the reference as given; only the text store retries under
    // the unfiled key.
    if (store.IsSqlMode()) {
        foundation::SqlRecordStore* sql = store.SqlStore();
        if (sql) record = sql->ReadRecord(record_key);
    } else {
        record = store.TextStore().ReadRecord(record_key);
        if (!record) {
            // Registered before the record was filed under its form: it may still be in the new records.
            std::string form, id;
            foundation::SplitRecordKey(reference, form, id);
            // An empty form part gives the unfiled key for the same id, and the write below goes
            // to whichever key was found.
            record_key = foundation::MakeRecordKey("", id);
            record = store.TextStore().ReadRecord(record_key);
        }
    }
    if (!record) return false;
    foundation::CHtmlFieldData fields(std::move(record));
    // Every received record has the field; one without it is left as it is.
    if (fields.FindFieldLine(kDoubleOptInField) == std::string::npos) return false;
    const std::string confirmed = fields.ReplaceFieldValue("ON", kDoubleOptInField);
    if (store.IsSqlMode()) return store.SqlStore()->UpdateRecord(record_key, confirmed);
    return store.TextStore().WriteRecordFile(record_key, confirmed);
}

}  // namespace mail
