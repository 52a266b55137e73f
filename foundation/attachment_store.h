// The files a visitor uploaded with a form, kept per record in attachments/<id>.att as the intake built
// them: blocks of "|||BASE64|||", the name, ":ATTACHMENT_filetype=\"<type>\"", the Base64 text, CR LF and
// the marker again. Files are written once when the record is stored and then only read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

inline constexpr std::string_view kAttachmentMarker = "|||BASE64|||";
inline constexpr std::string_view kAttachmentMenuTitle = "Attachments";
inline constexpr int kAttachmentMenuIcon = 14057;

// Replaces the record's attachment file by the text. Nothing for an empty text or an id that is not
// decimal, so a failed store can never put a submission's files onto another record. FALSE when a text could
// not be written.
bool SaveRecordAttachments(std::string_view text, std::string_view id);
// The whole file; empty when there is none.
std::string ReadRecordAttachments(std::string_view id);
bool HasRecordAttachments(std::string_view id);
// Reads the file into `text` and appends the name of every block, in file order. Nothing without a file.
void ListRecordAttachments(std::string& text, std::string_view id, std::vector<std::string>& names);
// Offers the names in the popup chooser ("Attachments"); true and the chosen name, or false and empty.
bool ChooseAttachmentFromList(const std::vector<std::string>& names, std::string& chosen, int screen_x,
                              int screen_y);
// The file type and data of the first block named exactly `name` in an attachment text; false when none is.
bool FindRecordAttachment(std::string_view text, std::string_view name, std::string& data, std::string& file_type);
// Lets the user choose one of the record's attachments and hands back its file type and its data as
// stored (the Base64 text with its CR LF). False when there are none, nothing was chosen, or no block
// bears the chosen name exactly; of two blocks with one name, the first.
bool ChooseRecordAttachment(std::string_view id, std::string& data, std::string& file_type, int screen_x,
                            int screen_y);

}  // namespace foundation
