/*
 * ConvertTextStoreToSql works in phases. First it collects every unfiled text record and files
 * each under the form the catalogue identifies. Then, for each listed form, it ensures the table
 * and its columns and copies each record by its id. Each enumeration is read to its end before its
 * records are used, so filing and copying never run during an enumeration. ChooseSqlStore and
 * SetFormTableHookFor are the smaller switches that tie the store choice and the form-table hook
 * to the ODBC store.
 */
#include "foundation/odbc_conversion.h"

#include <utility>

#include "foundation/paypal_form_config.h"
#include "foundation/record_paths.h"
#include "platform/message_sink.h"

namespace foundation {

int ConvertTextStoreToSql(CFormDBase& store, CFormOdbcBase& odbc, const CHtmlFormTemplateList& catalogue,
                          const std::vector<std::string>& form_names, CProgramOptions& options) {
    // An unreadable option counts as unset: the conversion only adds rows that are missing.
    if (options.GetIsSql().value_or(0) != 0) return kConversionDone;
    platform::ShowMessage(kConversionStartMessage);
    // Returns before any record is touched when the ODBC store cannot be used.
    if (!store.UseSqlStore(1)) return kConversionNoDataSource;

    CFormTextDBase& text_store = store.TextStore();
    std::vector<std::pair<std::string, std::string>> unfiled;
    text_store.BeginEnumeration("", true);
    std::string key;
    while (auto text = text_store.NextRecord(key)) unfiled.emplace_back(key, std::move(*text));
    for (const auto& [unfiled_key, text] : unfiled) {
        std::string form;
        // Records that no catalogue form identifies are skipped and stay unfiled.
        if (!catalogue.IdentifyForm(text, form)) continue;
        std::string filed_key;
        text_store.FileRecordUnderForm(form, text, filed_key, unfiled_key);
    }

    for (const auto& form : form_names) {
        odbc.CreateFormTable(form);  // an existing table stays
        odbc.EnsureFormColumns(form);
        std::vector<std::pair<std::string, std::string>> records;
        text_store.BeginEnumeration(form, false);
        while (auto text = text_store.NextRecord(key)) records.emplace_back(key, std::move(*text));
        for (const auto& [record_key, text] : records) {
            std::string record_form, id;
            // Keys that do not split into a form and an id are skipped.
            if (!SplitRecordKey(record_key, record_form, id)) continue;
            // Only Failed stops the run, and it returns before the option is set, so a later run
            // starts the whole conversion again; any other result goes on to the next record.
            if (odbc.CopyRecord(form, id, text) == CFormOdbcBase::CopyResult::Failed) {
                platform::ShowMessage(odbc.LastMessage(), platform::MessageKind::Error);
                return kConversionRowFailed;
            }
        }
    }
    // Set only after every listed form has been copied.
    options.SetIsSql();
    platform::ShowMessage(kConversionDoneMessage);
    return kConversionDone;
}

bool ChooseSqlStore(CFormDBase& store, CProgramOptions& options) {
    if (!store.UseSqlStore(1)) return false;
    options.SetIsSql();
    return true;
}

void SetFormTableHookFor(CFormDBase& store) {
    // The lambda keeps a reference to the store and checks the mode and the ODBC store again each
    // time the hook runs.
    SetFormTableHook([&store](std::string_view form) {
        if (store.IsSqlMode() && store.SqlStore()) store.SqlStore()->CreateFormTable(form);
    });
}

}  // namespace foundation
