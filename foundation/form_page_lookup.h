// How the form tools find a form's page by the form's name. The form catalogue answers for the forms it holds;
// the PayPal transaction page is built in and comes from its own provider.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {


struct FormPageInfo {
    std::string page_path;        // the form's page file, relative to the program folder
    bool show_only_form = false;  // the form's page is trimmed to the form alone
};

using FormPageLookup = std::function<std::optional<FormPageInfo>(std::string_view form_name)>;
using PageProvider = std::function<std::string()>;

// Set once the catalogue is loaded; an empty lookup knows no form.
void SetFormPageLookup(FormPageLookup lookup);
std::optional<FormPageInfo> LookUpFormPage(std::string_view form_name);

// The built-in PayPal transaction page; without a provider that form has no page.
void SetPayPalTransactionPageProvider(PageProvider provider);
std::optional<std::string> PayPalTransactionPage();

}  // namespace foundation
