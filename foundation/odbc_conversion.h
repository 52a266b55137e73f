// Moving the whole text store into the ODBC store, and the hooks that tie the ODBC store to the rest.
#pragma once

#include <string>
#include <vector>

#include "foundation/form_dbase.h"
#include "foundation/form_odbc_base.h"
#include "foundation/form_template_list.h"
#include "foundation/program_options.h"

namespace foundation {

inline constexpr int kConversionDone = 0;
inline constexpr int kConversionRowFailed = -2;
inline constexpr int kConversionNoDataSource = -3;

inline constexpr char kConversionStartMessage[] = "Please make sure everyone exits the system until the conversion is complete.";
inline constexpr char kConversionDoneMessage[] =
    "MS SQL conversion successful. You must restart the software for the changes to take effect.";

// Files each unfiled record under the first form of the catalogue that it names, then copies every record
// of the forms in `form_names` (list order) into its form's table, keeping its id; records already present
// are left alone, so a failed conversion can run again. Sets "ISSQL". `odbc` is the store's ODBC store.
// 0 when done, or at once when "ISSQL" was set; -3 when the data source cannot be connected; -2 when a
// row cannot be inserted.
int ConvertTextStoreToSql(CFormDBase& store, CFormOdbcBase& odbc, const CHtmlFormTemplateList& catalogue,
                          const std::vector<std::string>& form_names, CProgramOptions& options);

// The store choice's OK step: with "MS SQL" chosen, the ODBC store is connected and "ISSQL" set to 1; when it
// cannot be connected the text store stays and the option is left alone. True when the ODBC store is in use.
bool ChooseSqlStore(CFormDBase& store, CProgramOptions& options);

// Sets the hook with which the PayPal form's installation creates its table while the ODBC store is in use.
// The store must outlive the hook.
void SetFormTableHookFor(CFormDBase& store);

}  // namespace foundation
