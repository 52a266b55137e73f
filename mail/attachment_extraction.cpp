/*
 * Turns an attachment mail into record field lines and attachment blocks. AttachmentUploadName
 * takes the last path part after the marker line and accepts only "att" followed by 32 lower-case
 * hex digits. ExtractMailAttachments fetches that upload from the SiteFileSource, decrypts it when
 * keys are given, and hands the content to SplitUpload. SplitUpload reads the boundary, collects
 * field lines up to the first part, then walks the parts and keeps each allowed file within the
 * size limit as a block. Any result other than success clears both outputs.
 */
#include "mail/attachment_extraction.h"

#include "foundation/text_helpers.h"
#include "mail/smime.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"

namespace mail {

namespace {

bool IsUploadName(std::string_view name) {
    // 35 is "att" plus 32 characters. Upper-case hex digits are refused.
    if (name.size() != 35 || !name.starts_with("att")) return false;
    for (char c : name.substr(3)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}


// Where the "name=" parameter starts: not the tail of "filename=", whose value is the file's name.
std::size_t FindNameParameter(std::string_view line) {
    std::size_t from = 0;
    for (;;) {
        // Each search starts at from, so the hit is offset back by from to get a position in the
        // whole line.
        const std::size_t at = foundation::FindStringNoCase(line.substr(from), "name=");
        if (at == std::string_view::npos) return std::string_view::npos;
        const std::size_t found = from + at;
        // For `filename="a.pdf"; name="f1"` the first hit is the "name=" inside filename=,
        // preceded by the letter 'e'. The scan resumes one byte later and finds the real
        // parameter. A hit at position 0 is accepted.
        if (found == 0 || !platform::IsAsciiLetter(line[found - 1])) return found;
        from = found + 1;
    }
}

// The record's field lines and the blocks of the parts; kAttachmentMailBroken when the content has no such form.
int SplitUpload(std::string_view content, std::string& attachment_text, std::string& record_text) {
    std::size_t position = 0;
    std::string boundary;
    // The first line is the boundary; without it, or with an empty one, the upload is broken.
    if (!ReadMailLine(content, position, boundary) || boundary.empty()) return kAttachmentMailBroken;
    const std::string closing = boundary + "--";

    std::string line;
    bool parts_follow = false;
    while (ReadMailLine(content, position, line)) {
        // The boundary is matched ignoring ASCII case.
        if (platform::EqualsNoCase(line, boundary)) {
            parts_follow = true;
            break;
        }
        // A handler whose visitor uploaded nothing ends the fields with the closing boundary.
        if (platform::EqualsNoCase(line, closing)) break;
        // Every field line is re-ended with CR LF, whatever line end it had in the upload.
        record_text += line;
        record_text += "\r\n";
    }
    // Running out of lines or reaching the closing boundary before any part still counts as
    // success, with only the record text filled.
    if (!parts_follow) return kAttachmentsExtracted;

    for (;;) {
        std::string disposition;
        // Running out of lines between parts ends with success, and the blocks kept so far stay.
        if (!ReadMailLine(content, position, disposition)) return kAttachmentsExtracted;
        const std::size_t name_at = FindNameParameter(disposition);
        // The handlers quote the name; an unquoted one would lose its first letter.
        if (name_at == std::string::npos || name_at + 6 > disposition.size() || disposition[name_at + 5] != '"') {
            return kAttachmentMailBroken;
        }
        const std::size_t name_end = disposition.find('"', name_at + 6);
        if (name_end == std::string::npos) return kAttachmentMailBroken;
        const std::string field_name = disposition.substr(name_at + 6, name_end - (name_at + 6));

        std::string file_name;
        // The value is read from at + 10, the byte after `filename="`, up to the next quote or the
        // end of the line.
        if (const std::size_t at = foundation::FindStringNoCase(disposition, "filename=");
            at != std::string::npos && at + 10 <= disposition.size()) {
            const std::size_t end = disposition.find('"', at + 10);
            file_name = disposition.substr(at + 10, end == std::string::npos ? std::string::npos : end - (at + 10));
        }
        std::string skipped;
        ReadMailLine(content, position, skipped);  // the content type
        // A part without a file name makes the whole upload broken; its content-type line has
        // already been read.
        if (file_name.empty()) return kAttachmentMailBroken;
        ReadMailLine(content, position, skipped);  // the empty line before the bytes

        // The boundary is matched as exact bytes, so NULs in the file data do not end the search.
        // Everything before the boundary, including any line end in front of it, counts as the
        // file's bytes.
        const std::size_t found = foundation::FindBytes(content.substr(position), boundary);
        if (found == std::string::npos) return kAttachmentMailBroken;
        const std::string_view bytes = content.substr(position, found);
        std::size_t after = position + found + boundary.size();
        // "--" right after the boundary marks the closing boundary, so this part is the last one.
        const bool last = content.substr(after).starts_with("--");

        // The extension is the text after the last dot: "a.tar.gz" gives "gz". A file name without
        // a dot makes the upload broken.
        const std::size_t point = file_name.rfind('.');
        if (point == std::string::npos) return kAttachmentMailBroken;
        const std::string extension = file_name.substr(point + 1);
        // Files of a type not allowed, or too large, are dropped, and the scan goes on to the next
        // part.
        if (IsAllowedAttachmentType(extension) && bytes.size() <= kMaxAttachmentBytes) {
            attachment_text += BuildAttachmentBlock(field_name, extension, bytes);
        }

        while (after < content.size() && content[after] == '-') ++after;
        if (after < content.size() && content[after] == '\r') ++after;
        if (after < content.size() && content[after] == '\n') ++after;
        position = after;
        if (last) return kAttachmentsExtracted;
    }
}

}  // namespace

std::optional<std::string> AttachmentUploadName(std::string_view mail_text) {
    // The marker is found ignoring ASCII case.
    const std::size_t marker = foundation::FindStringNoCase(mail_text, kAttachmentPathMarker);
    if (marker == std::string_view::npos) return std::nullopt;
    std::string_view path = mail_text.substr(marker + std::string_view(kAttachmentPathMarker).size());
    while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
    path = path.substr(0, path.find_first_of("\r\n"));
    // Both slash kinds are cut, so "x\\att…" and "x/att…" both yield the bare name.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!IsUploadName(name)) return std::nullopt;
    return std::string(name);
}

int ExtractMailAttachments(std::string_view mail_text, std::string& attachment_text, std::string& record_text,
                           bool use_smime, std::string_view certificate_name, SiteFileSource& source,
                           int* fetch_code) {
    if (!use_smime) return ExtractMailAttachments(mail_text, attachment_text, record_text, nullptr, source, fetch_code);
    // The keys are opened from certificate_name and live only for this call.
    SmimeDecryptionKeys keys(certificate_name);
    return ExtractMailAttachments(mail_text, attachment_text, record_text, &keys, source, fetch_code);
}

int ExtractMailAttachments(std::string_view mail_text, std::string& attachment_text, std::string& record_text,
                           SmimeDecryptionKeys* keys, SiteFileSource& source, int* fetch_code) {
    // The outputs are cleared and fetch_code preset, so any early return before the fetch leaves
    // empty outputs and kSiteFileFetched.
    attachment_text.clear();
    record_text.clear();
    if (fetch_code) *fetch_code = kSiteFileFetched;
    const std::optional<std::string> name = AttachmentUploadName(mail_text);
    if (!name) return kAttachmentMailBroken;

    SiteFileFetch fetch = source.Fetch(*name);
    if (fetch_code) *fetch_code = fetch.code;
    // A failed fetch is reported apart from a broken mail; the source's own code is in fetch_code.
    if (fetch.code != kSiteFileFetched) return kAttachmentUploadNotFetched;

    std::string content = std::move(fetch.bytes);
    if (keys) {
        SmimeResult decrypted = SmimeDecryptMailBody(content, *keys);
        // Content that cannot be decrypted counts as broken.
        if (!decrypted) return kAttachmentMailBroken;
        content = std::move(decrypted.bytes);
    }
    if (content.empty()) return kAttachmentMailBroken;

    const int result = SplitUpload(content, attachment_text, record_text);
    // A split that fails partway may already have appended lines or blocks, so both outputs are
    // cleared to give all or nothing.
    if (result != kAttachmentsExtracted) {
        attachment_text.clear();
        record_text.clear();
    }
    return result;
}

}  // namespace mail
