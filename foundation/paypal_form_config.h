// Installing the PayPal form type: its delivered configuration is copied into "Config".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace foundation {

inline constexpr char kPayPalFormName[] = "PAYPAL_TRANSACTION";
inline constexpr char kPayPalRestartMessage[] = "Exit the program and restart and PayPal support will be available.";

// Called with a form's name when its configuration is installed for the first time, so that a record
// store that keeps one table per form (the ODBC store) creates the form's table. Empty by default.
using FormTableHook = std::function<void(std::string_view form_name)>;
void SetFormTableHook(FormTableHook hook);

// Copies "paypal/PAYPAL_TRANSACTION.txt" over "Config/PAYPAL_TRANSACTION.txt". True when written.
bool InstallPayPalFormConfig();

// The whole installation: the table hook when the form is new, the copy, and the restart message on the
// message sink when the form is new and the copy was written.
void InstallPayPalFormType();

}  // namespace foundation
