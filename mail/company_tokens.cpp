/*
 * Fills the company tokens of a mail text through a fixed series of ReplaceBracketToken calls.
 * Each call takes the text by value, and it is moved in and out rather than copied for every
 * token. The values come from the company info, the form mail settings and the form's site
 * address. Afterwards the DELETE markers are stripped.
 */
#include "mail/company_tokens.h"

#include "foundation/company_data.h"
#include "foundation/form_template_list.h"
#include "foundation/text_helpers.h"
#include "mail/form_email_parameters.h"

namespace mail {
std::string ReplaceBracketToken(std::string text, std::string_view key, std::string_view value) {
    const std::string token = "[" + std::string(key) + "]";
    foundation::ReplaceAllOccurrences(text, token, value);
    return text;
}

std::string FillCompanyTokens(const foundation::CCompanyData& company, const foundation::CHtmlFormTemplateList& forms,
                              std::string_view form_name, std::string text) {
    const foundation::CCompanyInfo& info = company.info;
    // Each call scans the whole text, values inserted by earlier calls included. A value that
    // holds a later token, such as "[COMPANYLOGO]", therefore gets that token filled too.
    text = ReplaceBracketToken(std::move(text), "COMPANYNAME", info.company_name);
    text = ReplaceBracketToken(std::move(text), "COMPANYSTREET", info.street);
    text = ReplaceBracketToken(std::move(text), "COMPANYCITY", info.city);
    text = ReplaceBracketToken(std::move(text), "COMPANYSTATE", info.state);
    text = ReplaceBracketToken(std::move(text), "COMPANYZIP", info.zip_code);
    text = ReplaceBracketToken(std::move(text), "COMPANYEMAIL", info.email);
    text = ReplaceBracketToken(std::move(text), "COMPANYPHONE", info.phone);
    CFormEmailParameters settings;
    // When the settings do not load, "[COMPANYFORMEMAIL]" stays in the text as written.
    if (settings.Load()) text = ReplaceBracketToken(std::move(text), "COMPANYFORMEMAIL", settings.FormAddress);
    // "[COMPANYWEBSITE]" cannot match inside "[COMPANYWEBSITEURL]", because its closing bracket
    // must follow right after the name.
    text = ReplaceBracketToken(std::move(text), "COMPANYWEBSITEURL", company.GetFormSiteAddress(forms, form_name));
    text = ReplaceBracketToken(std::move(text), "COMPANYWEBSITE", info.https_web_site);
    text = ReplaceBracketToken(std::move(text), "COMPANYLOGO", info.logo_url);
    // Only the markers go; the text between them stays.
    foundation::ReplaceAllOccurrences(text, "[/DELETE]", "");
    foundation::ReplaceAllOccurrences(text, "[DELETE]", "");
    return text;
}

}  // namespace mail
