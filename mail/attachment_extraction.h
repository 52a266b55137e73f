// Takes an attachment mail apart: fetches the upload it names from the web site and splits the upload into the
// record's field lines and one attachment block per kept file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mail/site_file_source.h"

namespace mail {

class SmimeDecryptionKeys;

// Results of ExtractMailAttachments.
inline constexpr int kAttachmentsExtracted = 1;
inline constexpr int kAttachmentUploadNotFetched = 0;  // both outputs empty; see fetch_code
inline constexpr int kAttachmentMailBroken = -1;        // no usable upload name, or content that cannot be read

// The name of the upload that an attachment mail's "@@@@@:" line points at: the last part of the path, when it
// has the handler scripts' form "att" and 32 lower-case hexadecimal digits. Empty for any other mail, so no
// other file of the site or the program folder is ever fetched or removed.
std::optional<std::string> AttachmentUploadName(std::string_view mail_text);

// Fetches the upload from `source` (it is not removed: the intake removes it once the record is stored),
// decrypts it when use_smime is set, and fills record_text with its field lines and attachment_text with the
// blocks of the uploaded files whose type is allowed and whose size is at most kMaxAttachmentBytes. fetch_code
// (when given) gets the source's code, or kSiteFileFetched before any fetch.
int ExtractMailAttachments(std::string_view mail_text, std::string& attachment_text, std::string& record_text,
                           bool use_smime, std::string_view certificate_name, SiteFileSource& source,
                           int* fetch_code = nullptr);
// The same, decrypting with keys the caller opened (null: the upload is not encrypted).
int ExtractMailAttachments(std::string_view mail_text, std::string& attachment_text, std::string& record_text,
                           SmimeDecryptionKeys* keys, SiteFileSource& source, int* fetch_code = nullptr);

}  // namespace mail
