// Attribute, select-option and trimming conversions of form pages.
#include "foundation/html_page_edit.h"

#include "foundation/form_page_lookup.h"
#include "foundation/html_escape.h"
#include "foundation/html_form_tags.h"
#include "foundation/html_scanners.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "platform/ascii_case.h"

namespace foundation {

// Every occurrence is erased, so the result holds the attribute once, at the end. Only the
// attribute's own bytes are cut. For example, `<input value=a size=3>` with value "b" becomes
// `<input  size=3 value="b">`, with the blank before the erased attribute left behind.
std::string SetHtmlTagAttribute(std::string_view tag, std::string_view name, std::string_view value) {
    std::string result(tag);
    while (const auto attribute = FindTagAttribute(result, name)) {
        result.erase(attribute->start, attribute->end - attribute->start);
    }
    if (!result.empty() && result.back() == '>') result.pop_back();
    result.resize(result.find_last_not_of(" \t\r\n") + 1);  // npos + 1 empties a text of blanks
    result += " ";
    result += name;
    result += "=\"";
    result += EscapeHtml(value);
    result += "\">";
    return result;
}

std::string BuildSelectOptions(std::string_view list) {
    // The placeholder always comes first, as the option text "Select" that reading the form treats
    // as no choice.
    std::string options = "\t<option>Select</option>\r\n";
    std::size_t start = 0;
    while (start < list.size()) {
        // Each of TAB, CR and LF ends an item, so CR LF leaves an empty item between them and runs
        // of separators add nothing. For example, "a\r\nb" gives the items "a", "" and "b", and so
        // two options after the placeholder.
        std::size_t end = list.find_first_of("\t\r\n", start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view item = list.substr(start, end - start);
        if (!item.empty()) options += "\t<option>" + EscapeHtml(item) + "</option>\r\n";
        start = end + 1;
    }
    return options;
}

std::optional<std::string> ReplaceSelectOptions(std::string_view page, std::string_view select_name,
                                                std::string_view list) {
    std::string result(page);
    RemoveHtmlComments(result);
    const std::size_t form = FindFormStart(result);
    if (form == std::string::npos) return std::nullopt;
    const std::string options = "\r\n" + BuildSelectOptions(list);
    std::size_t from = form;
    while (const auto open = FindNextTag(result, "<select", from)) {
        const auto element = ReadSelectElement(result, *open);
        if (!element) break;
        // The scan moves past the whole element before the name test, so a select with another
        // name is skipped in one step.
        from = element->end;
        if (!platform::EqualsNoCase(GetAttributeValue(open->Text(result), "name"), select_name)) continue;
        // Everything between the open tag and "</select" is replaced. The element's end offset is
        // stale after this, so the scan resumes just past the inserted options.
        result.replace(open->end, element->close - open->end, options);
        from = open->end + options.size();
    }
    return result;
}

int ReplaceSelectOptionsInFile(std::string_view page_path, std::string_view select_name, std::string_view list) {
    const WholeFile file = ReadWholeFile(page_path);
    if (!file.ok()) return 0;
    const auto page = ReplaceSelectOptions(file.bytes, select_name, list);
    // The page is written back only when it was read and has a form, so in every other case the
    // file keeps its bytes.
    return page && WriteStringToFile(*page, page_path) ? 1 : 0;
}

std::string TrimFormPageText(bool form_only, std::string_view page) {
    std::string result(page);
    if (form_only) {
        // Without "</form", the inner text runs to the page's end. Either way the closing
        // "</form>" is written anew, because inner stops before any found "</form".
        const std::size_t form = FindFormStart(page);
        if (form != std::string_view::npos) {
            const std::size_t close = FindStringNoCase(page.substr(form), "</form");
            const std::string_view inner =
                page.substr(form, close == std::string_view::npos ? std::string_view::npos : close);
            result = "<html>\r\n<body>\r\n";
            result += inner;
            result += "\r\n</form>\r\n</body>\r\n</html>\r\n";
        }
    }
    // This runs on both paths, so even a page kept whole loses its submit, reset and file inputs.
    RemoveSubmitResetFileInputs(result);
    return result;
}

bool TrimFormPageFile(bool form_only, std::string_view page_path) {
    const WholeFile file = ReadWholeFile(page_path);
    return file.ok() && WriteStringToFile(TrimFormPageText(form_only, file.bytes), page_path);
}

bool TrimFormPage(std::string_view page_path, std::string_view file_name) {
    // The form is named by the file name up to its first point, so "orders.html" looks up
    // "orders". A name without a point is used whole.
    const auto form = LookUpFormPage(file_name.substr(0, file_name.find('.')));
    return TrimFormPageFile(form && form->show_only_form, page_path);
}

}  // namespace foundation
