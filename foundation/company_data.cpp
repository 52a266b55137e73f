#include "foundation/company_data.h"

#include <array>

#include "foundation/form_template_list.h"
#include "foundation/paypal_form_config.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"

namespace foundation {
namespace {

// The members in the order of their fields in the file.
std::array<std::string*, 15> FileFields(CCompanyInfo& info) {
    return {&info.company_name, &info.street,      &info.city,           &info.state,
            &info.zip_code,     &info.email,       &info.phone,          &info.web_site,
            &info.logo_url,     &info.title_color, &info.background_color, &info.opt_in_policy,
            &info.paypal_support, &info.https_web_site, &info.do_not_print_paypal};
}

}  // namespace

CCompanyData::CCompanyData() {
    Load();
}

void CCompanyData::Load() {
    WholeFile file = ReadWholeFile(file_name_);
    if (!file) return;
    // A file edited to hold one field per line reads field by field: a CR LF pair ends one field, not two.
    ReplaceAllOccurrences(file.bytes, "\r\n", "\n");
    const auto fields = FileFields(info);
    for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = GetNthField(static_cast<int>(i), file.bytes);
    if (info.https_web_site.empty()) info.https_web_site = info.web_site;
}

bool CCompanyData::Save() {
    std::string line;
    for (const std::string* field : FileFields(info)) {
        // A TAB or line end inside a value would end its field early and shift every later one.
        for (const char c : *field) line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
        line += '\t';
    }
    const bool written = WriteStringToFile(line, file_name_);
    if (written && !info.paypal_support.empty()) InstallPayPalFormType();
    Load();
    return written;
}

std::string CCompanyData::GetFormSiteAddress(const CHtmlFormTemplateList& forms, std::string_view form_name) const {
    const CHtmlFormTemplate* form = form_name.empty() ? nullptr : forms.FindByName(form_name);
    return form && !form->https_site.empty() ? form->https_site : info.https_web_site;
}

std::string CCompanyData::GetFormHandlerUrl(const CHtmlFormTemplateList& forms, std::string_view form_name) const {
    return GetFormSiteAddress(forms, form_name) + "/form.php";
}

}  // namespace foundation
