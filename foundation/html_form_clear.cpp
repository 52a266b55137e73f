// Removing preset check marks and selections from a form page.
#include "foundation/html_form_clear.h"

#include "foundation/html_form_tags.h"

namespace foundation {

std::optional<std::string> ClearCheckedInputs(std::string_view page) {
    const std::size_t form = FindFormStart(page);
    if (form == std::string_view::npos) return std::nullopt;
    std::string result(page);
    std::size_t from = form;
    while (const auto tag = FindNextTag(result, "<input", from)) {
        std::string text(tag->Text(result));
        if (IsChoiceInput(text) && RemoveAttribute(text, "checked")) {
            result.replace(tag->start, tag->end - tag->start, text);
            from = tag->start + text.size();
        } else {
            from = tag->end;
        }
    }
    return result;
}

std::optional<std::string> ClearSelectedOptions(std::string_view page) {
    const std::size_t form = FindFormStart(page);
    if (form == std::string_view::npos) return std::nullopt;
    std::string result(page);
    std::size_t from = form;
    while (const auto open = FindNextTag(result, "<select", from)) {
        const auto element = ReadSelectElement(result, *open);
        if (!element) break;
        // Back to front, so the spans of the options not yet cleared stay valid.
        for (auto option = element->options.rbegin(); option != element->options.rend(); ++option) {
            std::string tag = result.substr(option->start, option->tag_end - option->start);
            if (RemoveAttribute(tag, "selected")) result.replace(option->start, option->tag_end - option->start, tag);
        }
        const auto reread = ReadSelectElement(result, *open);
        from = reread ? reread->end : open->end;
    }
    return result;
}

}  // namespace foundation
