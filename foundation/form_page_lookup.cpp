// The process-wide answers to "where is this form's page".
#include "foundation/form_page_lookup.h"

#include <utility>

namespace foundation {

namespace {

// Function-local statics, created on first use; the lookup and provider start empty, so the
// getters answer none until set.
FormPageLookup& Lookup() {
    static FormPageLookup lookup;
    return lookup;
}

PageProvider& PayPalProvider() {
    static PageProvider provider;
    return provider;
}

}  // namespace

void SetFormPageLookup(FormPageLookup lookup) {
    Lookup() = std::move(lookup);
}

std::optional<FormPageInfo> LookUpFormPage(std::string_view form_name) {
    if (!Lookup()) return std::nullopt;
    return Lookup()(form_name);
}

void SetPayPalTransactionPageProvider(PageProvider provider) {
    PayPalProvider() = std::move(provider);
}

std::optional<std::string> PayPalTransactionPage() {
    // An unset provider means the PayPal form has no page.
    if (!PayPalProvider()) return std::nullopt;
    return PayPalProvider()();
}

}  // namespace foundation
