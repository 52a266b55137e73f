// Bracket tokens ("[COMPANYNAME]") in the texts the system mails: filled with the company's data and the
// mail settings. Publishing fills the same tokens in the site's pages and scripts.
#pragma once

#include <string>
#include <string_view>

namespace foundation {
class CCompanyData;
class CHtmlFormTemplateList;
}  // namespace foundation

namespace mail {

// Every "[key]" of the text, exactly as written, replaced by the value (an empty value too). Inserted values
// are not searched again.
std::string ReplaceBracketToken(std::string text, std::string_view key, std::string_view value);

// The company tokens of a mail text: COMPANYNAME, COMPANYSTREET, COMPANYCITY, COMPANYSTATE, COMPANYZIP,
// COMPANYEMAIL, COMPANYPHONE, COMPANYFORMEMAIL (the form address of "email.dat", only when that file exists
// and loads), COMPANYWEBSITEURL (the form's site address), COMPANYWEBSITE (the company's secure site) and
// COMPANYLOGO (the logo text); then the "[DELETE]" and "[/DELETE]" markers are removed, their content kept.
std::string FillCompanyTokens(const foundation::CCompanyData& company, const foundation::CHtmlFormTemplateList& forms,
                              std::string_view form_name, std::string text);

}  // namespace mail
