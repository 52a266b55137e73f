/*
 * Answers the ODBC form source's questions from a form template catalogue: a form's catalogue
 * name, its page's modification time and its page fields. The PayPal form has no catalogue page,
 * so its time comes from a process-wide hook that the PayPal support installs; with no hook set,
 * that time is 0.
 */
#include "foundation/catalogue_odbc_forms.h"

#include "foundation/html_form_fields.h"
#include "foundation/paypal_form_config.h"
#include "platform/ascii_case.h"
#include "platform/file_times.h"

namespace foundation {
namespace {

PageTimeHook& PayPalTimeHook() {
    static PageTimeHook hook;
    return hook;
}

}  // namespace

void SetPayPalTemplatesTimeHook(PageTimeHook hook) {
    PayPalTimeHook() = std::move(hook);
}

std::int64_t GetPayPalTemplatesTime() {
    return PayPalTimeHook() ? PayPalTimeHook()() : 0;
}

std::optional<std::string> CatalogueOdbcForms::CatalogueName(std::string_view form) const {
    const CHtmlFormTemplate* found = catalogue_.FindByName(form);
    if (!found) return std::nullopt;
    return found->form_name;
}

std::int64_t CatalogueOdbcForms::PageTime(std::string_view form) const {
    // The PayPal name is checked first, ignoring ASCII case, so a catalogue entry of that name is
    // never asked for its page time.
    if (platform::EqualsNoCase(form, kPayPalFormName)) return GetPayPalTemplatesTime();
    const CHtmlFormTemplate* found = catalogue_.FindByName(form);
    std::int64_t seconds = 0;
    // A form missing from the catalogue and a page whose time cannot be read both give 0, the same
    // as a missing page.
    if (!found || !platform::ReadFileModifiedTime(found->page_path, seconds).ok()) return 0;
    return seconds;
}

bool CatalogueOdbcForms::ListPageFields(std::string_view form, std::vector<std::string>& names,
                                        std::vector<std::string>& kinds) const {
    return GetFormFieldNamesAndTypes(form, names, kinds);
}

}  // namespace foundation
