// The mails that the published handler scripts send to the form mailbox, and the helpers the intake takes them
// apart with: their subjects and markers, field lines, and the attachment blocks kept with a record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Subjects of the three kinds of submission mail.
inline constexpr char kFormReceivedSubject[] = "Form Received";
inline constexpr char kAttachmentSubject[] = "ATTACHMENT";

// The attachment mail's text: this marker, then the path of the upload on the web server.
inline constexpr char kAttachmentPathMarker[] = "@@@@@:";
// The first field of a PayPal notice's text ("XXXPAYPAL1: " and CR LF).
inline constexpr char kPayPalBodyMarker[] = "XXXPAYPAL1";
// The field that carries a command in an ordinary form submission, and its two commands.
inline constexpr char kCommandFieldName[] = "XXXXXCOMMANDXXXXX";
inline constexpr char kOptInCommand[] = "@@@@@OPTINCOMMAND@@@@@";
inline constexpr char kOptOutCommand[] = "@@@@@OPTOUTCOMMAND@@@@@";

// An attachment block: marker, field name, ":", type prefix, "\"ext\"", base64 of the bytes, CR LF, marker.
inline constexpr char kAttachmentBlockMarker[] = "|||BASE64|||";
inline constexpr char kAttachmentTypePrefix[] = "ATTACHMENT_filetype=";
// The handler scripts take uploads of 1 to this many bytes.
inline constexpr std::size_t kMaxAttachmentBytes = 2000000;

// True when the first "Subject:" of the text (ASCII case ignored) is followed on its line by "ATTACHMENT".
bool IsAttachmentMail(std::string_view mail_text);
// The same rule for the PayPal notice's subject "PAYPAL_TRANSACTION".
bool IsPayPalMail(std::string_view mail_text);

// True when a line of the record text has the field name (ASCII case ignored). A name runs from the start of a
// line to the next colon, across line ends when the line has none, and loses trailing white space; a line
// without a colon thus joins the next one into a single name.
bool RecordHasField(std::string_view record_text, std::string_view field_name);

// Reads the line at position (up to CR, LF or the end; every byte counts, NUL included) into line and moves
// position past it and one CR and one LF. 0 when position is at the end of the text, else 1.
int ReadMailLine(std::string_view text, std::size_t& position, std::string& line);

// Uploads of these types are kept: pdf, gif, jpg, jpeg and bmp, compared whole with ASCII case ignored.
bool IsAllowedAttachmentType(std::string_view extension);

// The attachment block of one uploaded file.
std::string BuildAttachmentBlock(std::string_view field_name, std::string_view extension, std::string_view bytes);

// Results of FindDuplicateFieldName.
inline constexpr int kFieldNamesUsable = 0;
inline constexpr int kFieldNameDuplicate = 1;  // two fields of one name, ASCII case ignored
inline constexpr int kFieldNameInvalid = 2;    // not a letter first, or not only letters, digits and "_"

// Checks a form's field names in page order: for each name, a later or earlier twin gives 1, a name that
// cannot be a field line's name gives 2; the failing name goes to field_name. Letters are ASCII letters.
int FindDuplicateFieldName(const std::vector<std::string>& field_names, std::string& field_name);
// The same over a form page's fields (in page order).
int FindDuplicateFieldName(std::string_view form_html, std::string& field_name);

}  // namespace mail
