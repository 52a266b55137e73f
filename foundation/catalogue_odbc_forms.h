// The forms of the ODBC store as the form catalogue knows them: a form's page and its time.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/form_odbc_base.h"
#include "foundation/form_template_list.h"

namespace foundation {

// The newest modification time of the PayPal form's templates, set by the PayPal support; without it that
// form counts as a form whose page is missing.
using PageTimeHook = std::function<std::int64_t()>;
void SetPayPalTemplatesTimeHook(PageTimeHook hook);
std::int64_t GetPayPalTemplatesTime();

class CatalogueOdbcForms final : public OdbcFormSource {
public:
    // The catalogue must outlive this object.
    explicit CatalogueOdbcForms(const CHtmlFormTemplateList& catalogue) : catalogue_(catalogue) {}

    std::optional<std::string> CatalogueName(std::string_view form) const override;
    std::int64_t PageTime(std::string_view form) const override;
    bool ListPageFields(std::string_view form, std::vector<std::string>& names,
                        std::vector<std::string>& kinds) const override;

private:
    const CHtmlFormTemplateList& catalogue_;
};

}  // namespace foundation
