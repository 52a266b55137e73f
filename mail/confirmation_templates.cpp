/*
 * Builds confirmation mails from template files in the confirmation folder. BuildConfirmationMail
 * picks the form's .htm template, or else its .txt one. ExpandTemplate fills the company tokens
 * first, then every other bracketed name from the record's fields, with formname, @Name_On_Form
 * and @Email_On_Form handled specially. Values are HTML-escaped when the template holds "<body".
 * BuildOptInConfirmationMail registers a pending opt-in, puts its link at "[OPTINSCRIPT]" and
 * always expands as HTML.
 */
#include "mail/confirmation_templates.h"

#include "foundation/company_data.h"
#include "foundation/form_name.h"
#include "foundation/form_template_list.h"
#include "foundation/html_escape.h"
#include "foundation/html_field_data.h"
#include "foundation/record_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "mail/company_tokens.h"
#include "mail/opt_in_manager.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"

namespace mail {
namespace {

std::string FieldValue(const foundation::CHtmlFieldData& record, std::string_view name) {
    std::string value;
    // The return value is not checked; value starts out empty.
    record.GetFieldValue(name, value);
    return value;
}

std::string TokenValue(const MailTextContext& context, std::string_view name, const foundation::CHtmlFieldData& record,
                       std::string_view form_name) {
    // The special names are compared ignoring ASCII case.
    if (platform::EqualsNoCase(name, "formname")) return std::string(form_name);
    const bool contact = platform::EqualsNoCase(name, "@Name_On_Form");
    if (contact || platform::EqualsNoCase(name, "@Email_On_Form")) {
        const foundation::CHtmlFormTemplate* form = context.forms.FindByName(form_name);
        // Without a catalogue entry the field name is empty, and that empty name is looked up in
        // the record.
        const std::string field = !form ? std::string() : contact ? form->contact_field : form->email_field;
        return FieldValue(record, field);
    }
    return FieldValue(record, name);
}

std::optional<std::string> ReadTemplate(const std::string& path) {
    // A missing, busy or unreadable file all give nullopt alike.
    foundation::WholeFile file = foundation::ReadWholeFile(path);
    if (!file) return std::nullopt;
    return std::move(file.bytes);
}

std::string FolderPath(std::string_view name) { return std::string(kConfirmationFolder) + "/" + std::string(name); }

std::optional<std::string> ExpandTemplate(const MailTextContext& context, std::string_view template_text,
                                          std::string_view record_text, std::string_view form_name, bool html);

}  // namespace

bool IsHtmlTemplate(std::string_view template_text) {
    return foundation::FindStringNoCase(template_text, "<body") != std::string_view::npos;
}

std::optional<std::string> ExpandConfirmationTemplate(const MailTextContext& context, std::string_view template_text,
                                                      std::string_view record_text, std::string_view form_name) {
    return ExpandTemplate(context, template_text, record_text, form_name, IsHtmlTemplate(template_text));
}

namespace {

std::optional<std::string> ExpandTemplate(const MailTextContext& context, std::string_view template_text,
                                          std::string_view record_text, std::string_view form_name, bool html) {
    // Without record text or a form name, no mail is built.
    if (record_text.empty() || form_name.empty()) return std::nullopt;
    const foundation::CHtmlFieldData record(std::string{record_text});
    // Company tokens are filled first, so only field names remain to be matched in the scan below.
    std::string text = FillCompanyTokens(context.company, context.forms, form_name, std::string(template_text));
    std::size_t at = 0;
    while ((at = text.find('[', at)) != std::string::npos) {
        const std::size_t close = text.find(']', at + 1);
        // An unmatched '[' ends the scan, and the rest of the text stays as it is.
        if (close == std::string::npos) break;
        const std::string_view name =
            foundation::TrimBlanks(std::string_view(text).substr(at + 1, close - at - 1));
        std::string value = TokenValue(context, name, record, form_name);
        if (html) value = foundation::EscapeHtml(value);
        // Replaced where it stands: an earlier value holding the same bracket text is left alone.
        text.replace(at, close + 1 - at, value);
        // For "Hi [Name]!" with Name "Bob", at = 3 and close = 8. The token is replaced, giving
        // "Hi Bob!", and at moves to 6, the '!'. The inserted value is never rescanned, and an
        // unknown name leaves nothing behind.
        at += value.size();
    }
    return text;
}

}  // namespace

std::optional<ConfirmationMail> BuildConfirmationMail(const MailTextContext& context, std::string_view form_name,
                                                      std::string_view record_text) {
    // The name is checked before any template path is built from it.
    if (!foundation::IsValidFormName(form_name)) return std::nullopt;
    // The templates are named as the catalogue spells the form.
    const foundation::CHtmlFormTemplate* form = context.forms.FindByName(form_name);
    const std::string file_name = form ? form->form_name : std::string(form_name);
    std::optional<std::string> template_text = ReadTemplate(FolderPath(file_name + ".htm"));
    // The .htm template is preferred; the .txt one is the fallback.
    if (!template_text) template_text = ReadTemplate(FolderPath(file_name + ".txt"));
    if (!template_text) return std::nullopt;
    std::optional<std::string> body = ExpandConfirmationTemplate(context, *template_text, record_text, form_name);
    if (!body) return std::nullopt;
    // The HTML flag follows the template that was actually read.
    return ConfirmationMail{std::move(*body), IsHtmlTemplate(*template_text)};
}

std::string OptInConfirmationLink(const MailTextContext& context, std::string_view form_name, std::string_view key) {
    // The key follows the command value directly, with no separator between them.
    return context.company.GetFormHandlerUrl(context.forms, form_name) + "?" + kCommandFieldName + "=" +
           kOptInCommand + std::string(key);
}

std::optional<std::string> BuildOptInConfirmationMail(const MailTextContext& context, std::string_view form_name,
                                                      std::string_view record_text, std::string_view record_key) {
    // The numbered template is tried first.
    std::optional<std::string> template_text = ReadTemplate(FolderPath("OptInConfirmation-1.htm"));
    if (!template_text) template_text = ReadTemplate(FolderPath("OptInConfirmation.htm"));
    if (!template_text) return std::nullopt;
    std::string form_part, id;
    // A record key that cannot be split builds no mail; only its id part is used.
    if (!foundation::SplitRecordKey(record_key, form_part, id)) return std::nullopt;
    std::string key;
    // A mail whose link confirms nothing is not sent.
    if (!COptInManager().AddPending(std::string(form_name) + "\\" + id, key)) return std::nullopt;
    constexpr std::string_view kLinkToken = "[OPTINSCRIPT]";
    // Only the first "[OPTINSCRIPT]", found ignoring case, gets the link. It is filled before
    // ExpandTemplate, so the scan does not take it for a field name.
    const std::size_t token = foundation::FindStringNoCase(*template_text, kLinkToken);
    if (token != std::string::npos) {
        template_text->replace(token, kLinkToken.size(), OptInConfirmationLink(context, form_name, key));
    }
    // Always sent as HTML, so the visitor's values are escaped even where the template has no "<body".
    return ExpandTemplate(context, *template_text, record_text, form_name, true);
}

}  // namespace mail
