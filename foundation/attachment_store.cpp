/*
 * Keeps each record's uploaded files as one text file and finds named blocks in it. Each block
 * starts with kAttachmentMarker, then the name up to the first colon, then the type and Base64
 * data up to the next marker. NextBlock finds one block and AfterBlock skips its closing marker.
 * Listing, searching and the chooser loop over these two helpers. ChooseRecordAttachment chains
 * the steps: list the names, let the user pick one, find the block with that name. Between these
 * calls the file text is passed through a caller-held string, so each choice reads the file only
 * once.
 */
#include "foundation/attachment_store.h"

#include <filesystem>
#include <optional>

#include "foundation/popup_chooser.h"
#include "foundation/record_paths.h"
#include "foundation/whole_file.h"
#include "platform/folders.h"
#include "platform/path_names.h"

namespace foundation {
namespace {

// Offsets index the text it was found in, and name views that text, so a block must not outlive
// the text.
struct AttachmentBlock {
    std::string_view name;
    std::size_t after_name = 0;  // just past the colon
    std::size_t end = 0;         // where the closing marker starts (the text's end without one)
};

// The block whose starting marker is found at or after `from`; none when no named block follows.
std::optional<AttachmentBlock> NextBlock(std::string_view text, std::size_t from) {
    // Example: in "|||BASE64|||a.pdf:…\r\n|||BASE64|||" the name is "a.pdf", and end is where the
    // second marker starts.
    std::size_t start = text.find(kAttachmentMarker, from);
    if (start == std::string_view::npos) return std::nullopt;
    start += kAttachmentMarker.size();
    std::size_t colon = text.find(':', start);
    // A marker with no colon after it has no name, so the search stops there and does not go on to
    // later markers.
    if (colon == std::string_view::npos) return std::nullopt;
    AttachmentBlock block;
    block.name = text.substr(start, colon - start);
    block.after_name = colon + 1;
    block.end = text.find(kAttachmentMarker, block.after_name);
    if (block.end == std::string_view::npos) block.end = text.size();
    return block;
}

// Skips the closing marker so the next search starts past it. A block that runs to the end of the
// text leaves nothing after it.
std::size_t AfterBlock(std::string_view text, const AttachmentBlock& block) {
    return block.end == text.size() ? text.size() : block.end + kAttachmentMarker.size();
}

}  // namespace

bool SaveRecordAttachments(std::string_view text, std::string_view id) {
    // An empty text returns true without creating a path or folder, so a record without uploads
    // gets no file.
    if (text.empty()) return true;
    std::optional<std::string> path = AttachmentFilePath(id);
    // Without a path for this id nothing is written at all.
    if (!path) return false;
    if (!platform::MakeFolder(kAttachmentFolder)) return false;
    return WriteStringToFile(text, *path);
}

std::string ReadRecordAttachments(std::string_view id) {
    std::optional<std::string> path = AttachmentFilePath(id);
    if (!path) return {};
    WholeFile file = ReadWholeFile(*path);
    return file ? std::move(file.bytes) : std::string();
}

bool HasRecordAttachments(std::string_view id) {
    std::optional<std::string> path = AttachmentFilePath(id);
    // Passing the error code makes an unreadable path count as no file rather than throw.
    std::error_code ignored;
    return path && std::filesystem::is_regular_file(*path, ignored);
}

void ListRecordAttachments(std::string& text, std::string_view id, std::vector<std::string>& names) {
    // Without a file, `text` and `names` stay as the caller gave them. Otherwise `text` is
    // replaced and names are appended, not cleared.
    if (!HasRecordAttachments(id)) return;
    text = ReadRecordAttachments(id);
    std::size_t from = 0;
    while (std::optional<AttachmentBlock> block = NextBlock(text, from)) {
        names.emplace_back(block->name);
        // A block with no closing marker runs to the end of the text, so no block can follow it.
        if (block->end == text.size()) break;
        from = AfterBlock(text, *block);
    }
}

bool ChooseAttachmentFromList(const std::vector<std::string>& names, std::string& chosen, int screen_x,
                              int screen_y) {
    chosen.clear();
    PopupMenuRequest request{std::string(kAttachmentMenuTitle), names, screen_x, screen_y, kAttachmentMenuIcon};
    int number = ChooseFromPopup(request);
    // 0 means nothing was chosen; any other number is a 1-based position in `names`.
    if (number == 0) return false;
    chosen = names[static_cast<std::size_t>(number - 1)];
    return true;
}

bool FindRecordAttachment(std::string_view text, std::string_view name, std::string& data, std::string& file_type) {
    data.clear();
    file_type.clear();
    std::size_t from = 0;
    while (std::optional<AttachmentBlock> block = NextBlock(text, from)) {
        // The name must match exactly; the first matching block in file order is used.
        if (block->name == name) {
            std::string_view body = text.substr(block->after_name, block->end - block->after_name);
            // The type sits between the first two quotes after the name's colon. Example: a body
            // of `ATTACHMENT_filetype="pdf"QUJD\r\n` gives "pdf" and data "QUJD\r\n".
            std::size_t open = body.find('"');
            std::size_t close = open == std::string_view::npos ? open : body.find('"', open + 1);
            // Fewer than two quotes returns false at once and does not look for a later block with
            // the same name.
            if (close == std::string_view::npos) return false;
            file_type = body.substr(open + 1, close - open - 1);
            data = body.substr(close + 1);
            return true;
        }
        if (block->end == text.size()) break;
        from = AfterBlock(text, *block);
    }
    return false;
}

bool ChooseRecordAttachment(std::string_view id, std::string& data, std::string& file_type, int screen_x,
                            int screen_y) {
    data.clear();
    file_type.clear();
    std::string text;
    std::vector<std::string> names;
    // The file text is kept in `text`, so FindRecordAttachment works on the same text the names
    // came from.
    ListRecordAttachments(text, id, names);
    if (names.empty()) return false;
    std::string chosen;
    if (!ChooseAttachmentFromList(names, chosen, screen_x, screen_y)) return false;
    return FindRecordAttachment(text, chosen, data, file_type);
}

}  // namespace foundation
