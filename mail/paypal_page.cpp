/*
 * Builds the page of a PayPal record from template files in "paypal". Item numbers are substituted
 * into item templates. The buyer, product, payment, recurring and custom parts are joined by a
 * line break and placed into the main template's [BODY]. Each template is chosen through
 * PickPayPalTemplate, so an office copy named "-1.txt" replaces the stock one.
 * GetPayPalTemplatesTime uses the same choices, and InstallPayPalPageHooks registers both with the
 * foundation layer.
 */
#include "mail/paypal_page.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/file_times.h"
#include "foundation/form_page_lookup.h"
#include "foundation/html_scanners.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "mail/submission_mail.h"
#include "platform/path_names.h"

namespace mail {
namespace {

// This break goes before every part after the buyer part, so the body never starts with it.
constexpr char kPartBreak[] = "\r\n<br>\r\n";
constexpr char kCustomTemplate[] = "paypal/custom.htm";

std::string Template(std::string_view base_name) {
    return foundation::ReadWholeFileToString(PickPayPalTemplate(base_name));
}

std::string Replaced(std::string text, std::string_view token, std::string_view value) {
    foundation::ReplaceAllOccurrences(text, token, value);
    return text;
}

// The office's form part: without comments, and only the inside of its form when it has one. None when the
// template is missing or empty.
std::optional<std::string> CustomPart() {
    std::string custom = foundation::ReadWholeFileToString(kCustomTemplate);
    if (custom.empty()) return std::nullopt;
    foundation::RemoveHtmlComments(custom);
    const std::size_t form = foundation::FindStringNoCase(custom, "<form");
    const std::size_t end = foundation::FindStringNoCase(custom, "</form");
    // The cut needs both tags; when either is absent, the whole template without its comments is
    // used.
    if (form == std::string::npos || end == std::string::npos) return custom;
    const std::size_t tag_end = custom.find('>', form);
    // An opening form tag whose '>' does not come before "</form" gives an empty part, which is
    // still added after its break.
    if (tag_end == std::string::npos || tag_end >= end) return std::string();
    return custom.substr(tag_end + 1, end - tag_end - 1);
}

}  // namespace

std::string PickPayPalTemplate(std::string_view base_name) {
    const std::string own = "paypal/" + std::string(base_name) + "-1.txt";
    std::error_code ignored;
    if (std::filesystem::exists(platform::ToPlatformPath(own), ignored)) return own;
    return "paypal/" + std::string(base_name) + ".txt";
}

std::string BuildPayPalPage(std::string_view record_text, bool force) {
    auto has = [&](std::string_view field) { return RecordHasField(record_text, field); };
    std::string body = Template("Buyer");
    // Numbered items run from "item_name1" upward and stop at the first missing number: a record
    // with items 1, 2 and 4 shows only items 1 and 2.
    if (has("item_name1")) {
        const std::string item = Template("item");
        std::string items;
        for (int n = 1; has("item_name" + std::to_string(n)); ++n) {
            // For n 3 the title and number tokens become "3" and the underscore token becomes
            // "_3".
            std::string copy = Replaced(item, "[ITEMNUMBERTITLE]", std::to_string(n));
            copy = Replaced(std::move(copy), "[ITEMNUMBER]", std::to_string(n));
            items += Replaced(std::move(copy), "[UNDERSCOREITEMNUMBER]", "_" + std::to_string(n));
        }
        body += kPartBreak + Replaced(Template("product"), "[ITEMS]", items);
    }
    // The unnumbered form keeps title 1 and removes both number tokens. A record that has both
    // "item_name1" and "item_name" gets two product parts.
    if (has("item_name")) {
        std::string item = Replaced(Template("item"), "[ITEMNUMBERTITLE]", "1");
        item = Replaced(std::move(item), "[ITEMNUMBER]", "");
        item = Replaced(std::move(item), "[UNDERSCOREITEMNUMBER]", "");
        body += kPartBreak + Replaced(Template("product"), "[ITEMS]", item);
    }
    // The force flag adds the payment and recurring parts even when the record has none of their
    // fields.
    if (force || has("mc_gross") || has("payment_date")) body += kPartBreak + Template("payment");
    if (force || has("amount") || has("time_created") || has("amount_per_cycle")) {
        body += kPartBreak + Template("recurring");
    }
    if (const std::optional<std::string> custom = CustomPart()) body += kPartBreak + *custom;
    return Replaced(Template("main"), "[BODY]", body);
}

bool WritePayPalPageFile(std::string_view record_text, std::string_view path) {
    return foundation::WriteStringToFile(BuildPayPalPage(record_text, false), path);
}

std::int64_t GetPayPalTemplatesTime() {
    std::int64_t latest = 0;
    for (const std::string& path :
         {PickPayPalTemplate("Buyer"), PickPayPalTemplate("payment"), PickPayPalTemplate("recurring"),
          std::string(kCustomTemplate)}) {
        latest = std::max(latest, foundation::GetFileModifiedTime(path));
    }
    return latest;
}

void InstallPayPalPageHooks() {
    // The empty record has no item fields, so this page has no product part, only the parts that
    // force adds.
    foundation::SetPayPalTransactionPageProvider([] { return BuildPayPalPage("", true); });
    foundation::SetPayPalTemplatesTimeHook(&mail::GetPayPalTemplatesTime);
}

}  // namespace mail
