// The mails that thank a submitter and ask for the confirmation of an opt-in, built from the office's templates
// in "email_confirmations": company tokens, the record's field tokens and the confirmation link.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {
class CCompanyData;
class CHtmlFormTemplateList;
}  // namespace foundation

namespace mail {

inline constexpr char kConfirmationFolder[] = "email_confirmations";

// What the expansion needs of the program: the company data and the form catalogue.
struct MailTextContext {
    const foundation::CCompanyData& company;
    const foundation::CHtmlFormTemplateList& forms;
};

// A template is HTML when it holds "<body" (ASCII case ignored). The template decides, not the expanded text,
// where a visitor's value could bring its own "<body".
bool IsHtmlTemplate(std::string_view template_text);

// The template with the company tokens filled, then every other "[name]" (name trimmed of blanks) replaced where
// it stands: "formname" by the form's name, "@Name_On_Form" and "@Email_On_Form" by the record's values of the
// form's contact and e-mail fields, any other name by the record's value of that field (empty when absent).
// Inserted values are never scanned again; in an HTML template they are HTML-escaped. None when the record text
// or the form name is empty.
std::optional<std::string> ExpandConfirmationTemplate(const MailTextContext& context, std::string_view template_text,
                                                      std::string_view record_text, std::string_view form_name);

struct ConfirmationMail {
    std::string body;
    bool html = false;
};

// The form's own template, "<form>.htm", else "<form>.txt", expanded. None when neither can be read.
std::optional<ConfirmationMail> BuildConfirmationMail(const MailTextContext& context, std::string_view form_name,
                                                      std::string_view record_text);

// "OptInConfirmation-1.htm" (the office's own), else "OptInConfirmation.htm", with "[OPTINSCRIPT]" replaced by
// the confirmation link of a new pending opt-in for "<form>\<id of the record key>", then expanded; sent as HTML.
// None when no template can be read or the opt-in cannot be registered.
std::optional<std::string> BuildOptInConfirmationMail(const MailTextContext& context, std::string_view form_name,
                                                      std::string_view record_text, std::string_view record_key);

// The link a confirmation carries: "<handler>?XXXXXCOMMANDXXXXX=@@@@@OPTINCOMMAND@@@@@<key>".
std::string OptInConfirmationLink(const MailTextContext& context, std::string_view form_name, std::string_view key);

}  // namespace mail
