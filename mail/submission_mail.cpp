/*
 * Helpers that read submission mails and build the text kept with a record. They cover subject
 * tests on the first "Subject:" line, a field-name lookup over "Name: value" lines, line reading
 * that accepts CR LF, CR or LF, the attachment-type list and block builder, and the check that a
 * form's field names are distinct and usable as field line names.
 */
#include "foundation/paypal_form_config.h"
#include "mail/submission_mail.h"

#include "foundation/html_form_fields.h"

#include <array>

#include "foundation/base64.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace mail {

namespace {

bool SubjectLineHolds(std::string_view mail_text, std::string_view word) {
    const std::size_t subject = foundation::FindStringNoCase(mail_text, "Subject:");
    if (subject == std::string_view::npos) return false;
    // 8 is the length of "Subject:". The word may stand anywhere on the rest of that line, so
    // "Subject: Re: attachment list" also counts.
    std::string_view rest = mail_text.substr(subject + 8);
    rest = rest.substr(0, rest.find_first_of("\r\n"));
    return foundation::FindStringNoCase(rest, word) != std::string_view::npos;
}

bool IsUsableFieldName(std::string_view name) {
    if (name.empty() || !platform::IsAsciiLetter(name[0])) return false;
    for (char c : name) {
        if (!platform::IsAsciiLetter(c) && !platform::IsAsciiDigit(c) && c != '_') return false;
    }
    return true;
}

}  // namespace

bool IsAttachmentMail(std::string_view mail_text) { return SubjectLineHolds(mail_text, kAttachmentSubject); }

bool IsPayPalMail(std::string_view mail_text) { return SubjectLineHolds(mail_text, foundation::kPayPalFormName); }

bool RecordHasField(std::string_view record_text, std::string_view field_name) {
    std::size_t at = 0;
    while (at < record_text.size()) {
        while (at < record_text.size() && (record_text[at] == '\r' || record_text[at] == '\n')) ++at;
        if (at >= record_text.size()) break;
        const std::size_t colon = record_text.find(':', at);
        std::string_view name = record_text.substr(at, colon == std::string_view::npos ? std::string_view::npos
                                                                                        : colon - at);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                                 name.back() == '\n' || name.back() == '\v' || name.back() == '\f')) {
            name.remove_suffix(1);
        }
        if (platform::EqualsNoCase(name, field_name)) return true;
        if (colon == std::string_view::npos) break;
        const std::size_t line_end = record_text.find('\n', colon);
        if (line_end == std::string_view::npos) break;
        at = line_end + 1;
    }
    return false;
}

int ReadMailLine(std::string_view text, std::size_t& position, std::string& line) {
    line.clear();
    if (position >= text.size()) return 0;
    std::size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = text.size();
    line.assign(text.substr(position, end - position));
    position = end;
    // At most one CR, then one LF, are consumed. So "a\r\n" and "a\n" each end one line, while
    // "a\r\r" leaves an empty line to follow.
    if (position < text.size() && text[position] == '\r') ++position;
    if (position < text.size() && text[position] == '\n') ++position;
    return 1;
}

bool IsAllowedAttachmentType(std::string_view extension) {
    static constexpr std::array<std::string_view, 5> kAllowed = {"pdf", "gif", "jpg", "jpeg", "bmp"};
    for (std::string_view allowed : kAllowed) {
        if (platform::EqualsNoCase(extension, allowed)) return true;
    }
    return false;
}

std::string BuildAttachmentBlock(std::string_view field_name, std::string_view extension, std::string_view bytes) {
    std::string block = kAttachmentBlockMarker;
    block += field_name;
    block += ':';
    block += kAttachmentTypePrefix;
    block += '"';
    block += extension;
    block += '"';
    // The base64 text follows the closing quote directly. Example: field "Photo" and extension
    // "jpg" give |||BASE64|||Photo:ATTACHMENT_filetype="jpg", then the base64 text, CR LF and the
    // marker.
    block += foundation::Base64Encode(bytes);
    block += "\r\n";
    block += kAttachmentBlockMarker;
    return block;
}

int FindDuplicateFieldName(const std::vector<std::string>& field_names, std::string& field_name) {
    // Every ordered pair is checked, so a duplicate is reported under the earlier name of the
    // pair. For each name the duplicate test comes before its validity test: {"Name", "9x",
    // "name"} gives kFieldNameDuplicate with "Name", not kFieldNameInvalid for "9x".
    for (std::size_t i = 0; i < field_names.size(); ++i) {
        for (std::size_t j = 0; j < field_names.size(); ++j) {
            if (i != j && platform::EqualsNoCase(field_names[i], field_names[j])) {
                field_name = field_names[i];
                return kFieldNameDuplicate;
            }
        }
        if (!IsUsableFieldName(field_names[i])) {
            field_name = field_names[i];
            return kFieldNameInvalid;
        }
    }
    // Cleared so a usable result never leaves an earlier failing name behind.
    field_name.clear();
    return kFieldNamesUsable;
}

int FindDuplicateFieldName(std::string_view form_html, std::string& field_name) {
    std::vector<std::string> names, kinds;
    foundation::ListFormFields(form_html, names, kinds);
    return FindDuplicateFieldName(names, field_name);
}

}  // namespace mail
