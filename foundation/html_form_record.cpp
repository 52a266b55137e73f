// Records rendered into and normalised through their form pages.
#include "foundation/html_form_record.h"

#include "foundation/html_form_clear.h"
#include "foundation/html_form_fill.h"
#include "foundation/html_form_read.h"
#include "foundation/html_scanners.h"
#include "foundation/whole_file.h"
#include "platform/message_sink.h"

namespace foundation {

namespace {

// Reads the whole page file. A failed read shows "Could not open <path>" as an error message and
// gives none, so both file-based entry points stop here without touching the output.
std::optional<std::string> ReadPage(std::string_view path) {
    WholeFile file = ReadWholeFile(path);
    if (!file.ok()) {
        platform::ShowMessage("Could not open " + std::string(path), platform::MessageKind::Error);
        return std::nullopt;
    }
    return std::move(file.bytes);
}

}  // namespace

// The order matters. Comments go first so that commented-out fields are neither cleared nor
// filled. Checked inputs and selected options are then cleared, so that only the record's values
// end up chosen. A clearing step that gives none ends the work with none. An empty record returns
// the cleared page without filling it.
std::optional<std::string> RenderRecordPage(std::string_view page, std::string_view record) {
    std::string text(page);
    RemoveHtmlComments(text);
    auto cleared = ClearCheckedInputs(text);
    if (!cleared) return std::nullopt;
    cleared = ClearSelectedOptions(*cleared);
    if (!cleared) return std::nullopt;
    if (record.empty()) return cleared;
    return FillFormFromRecord(*cleared, record);
}

std::optional<std::string> NormalizeRecordWithPage(std::string_view page, std::string_view record) {
    const auto filled = RenderRecordPage(page, record);
    if (!filled) return std::nullopt;
    // Passing false drops a chosen "Select" placeholder, so a select the record left unchosen
    // gives no line in the normalised record.
    return ExtractRecordFromFormHtml(*filled, false);
}

bool RenderRecordPageFile(std::string_view page_path, std::string_view record, std::string_view output_path) {
    const auto page = ReadPage(page_path);
    if (!page) return false;
    const auto rendered = RenderRecordPage(*page, record);
    return rendered && WriteStringToFile(*rendered, output_path);
}

std::optional<std::string> NormalizeRecordWithForm(std::string_view page_path, std::string_view record) {
    const auto page = ReadPage(page_path);
    if (!page) return std::nullopt;
    return NormalizeRecordWithPage(*page, record);
}

}  // namespace foundation
