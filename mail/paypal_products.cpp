/*
 * Reads, queries and grows the PayPal product catalogue, a text file with one TAB-separated line
 * per product. Product lists from records are split into seven-field items. MergeProducts matches
 * each item to a line by name, then by number, and either adds a new line or adds new option
 * values, then rewrites the file through the same open handle. CPayPalManager keeps the lines in
 * lines_ after its first LoadCatalogue or a successful merge, and GetProductLists and
 * GetProductOptions read only that cache.
 */
#include "mail/paypal_products.h"

#include <array>

#include "foundation/my_file.h"
#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace mail {
namespace {

// The TAB-ended fields of a text; text after the last TAB counts as one more field.
std::vector<std::string> TabFields(std::string_view text) {
    std::vector<std::string> fields;
    std::string field;
    std::size_t position = 0;
    while (foundation::GetNextTabField(field, text, position)) fields.push_back(field);
    return fields;
}

void SplitLines(std::string_view text, CPayPalStringArray& lines) {
    foundation::TextCursor cursor(text);
    std::string line;
    // Lines are cut at CR LF, CR or LF alike.
    while (foundation::ReadNextLine(cursor, line)) {
        // Empty lines hold no product: they are dropped when the catalogue is written again.
        if (!line.empty()) lines.push_back(line);
    }
}

// Reads one group from fields[at]: the name, the values up to an empty field, and that ending field. A group with
// neither name nor values is written as three TABs (an empty value before its end): the third is taken too.
PayPalOptionGroup ReadGroup(const std::vector<std::string>& fields, std::size_t& at) {
    PayPalOptionGroup group;
    // Reading past the end gives an empty string, so a truncated line yields empty names and
    // groups instead of failing.
    auto next = [&]() -> std::string { return at < fields.size() ? fields[at++] : std::string(); };
    group.name = next();
    while (at < fields.size() && !fields[at].empty()) group.values.push_back(fields[at++]);
    next();  // the group's end
    // An empty group is written as three TABs, which read as three empty fields: the name, the
    // end, and this third one. Without skipping the third, the next group would start on it and
    // come out shifted.
    if (group.name.empty() && group.values.empty() && at < fields.size() && fields[at].empty()) ++at;
    return group;
}

// This mirrors ReadGroup. A group with no name and no values becomes three TABs. Any other group
// is its name, each value and a closing field, all TAB-ended, so a named group without values is
// "Size" followed by two TABs.
void AppendGroup(const PayPalOptionGroup& group, std::string& out) {
    if (group.name.empty() && group.values.empty()) {
        out += "\t\t\t";
        return;
    }
    foundation::AppendTabField(group.name, out);
    for (const std::string& value : group.values) foundation::AppendTabField(value, out);
    out += '\t';
}

// Adds an item's selection to a group; true when the group changed.
bool AddToGroup(PayPalOptionGroup& group, const std::string& option_name, const std::string& selection) {
    // An option name without a selection adds nothing, so it never creates a group on its own.
    if (option_name.empty() || selection.empty()) return false;
    bool changed = false;
    // A group name that is already set is kept even when the item names its option differently;
    // only the value is compared.
    if (group.name.empty()) {
        group.name = option_name;
        changed = true;
    }
    for (const std::string& value : group.values) {
        // A value already present, compared with ASCII case ignored, is not added again, but a
        // group name filled in just now still reports a change.
        if (platform::EqualsNoCase(value, selection)) return changed;
    }
    group.values.push_back(selection);
    return true;
}

int FindLine(const std::vector<PayPalCatalogueLine>& lines, const PayPalItem& item) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (platform::EqualsNoCase(lines[i].name, item.name)) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (platform::EqualsNoCase(lines[i].number, item.number)) return static_cast<int>(i);
    }
    return -1;
}

PayPalCatalogueLine NewLine(const PayPalItem& item) {
    PayPalCatalogueLine line{item.name, item.number, {}};
    // An item without a selection counts as without that option.
    const std::array<std::pair<const std::string*, const std::string*>, 2> options = {
        std::pair{&item.option_name1, &item.option_selection1}, std::pair{&item.option_name2, &item.option_selection2}};
    for (int g = 0; g < 2; ++g) {
        // Unlike AddToGroup, a selection without an option name still goes in, under an empty
        // group name.
        if (options[g].second->empty()) continue;
        line.groups[g].name = *options[g].first;
        line.groups[g].values.push_back(*options[g].second);
    }
    return line;
}

}  // namespace

std::vector<PayPalItem> SplitPayPalProductList(std::string_view product_list) {
    std::vector<PayPalItem> items;
    const std::vector<std::string> fields = TabFields(product_list);
    // Example: 10 fields give two items, fields 0 to 6 and 7 to 9, and the second item's last four
    // values are empty.
    for (std::size_t at = 0; at < fields.size(); at += kPayPalItemFieldCount) {
        auto field = [&](std::size_t k) { return at + k < fields.size() ? fields[at + k] : std::string(); };
        items.push_back({field(0), field(1), field(2), field(3), field(4), field(5), field(6)});
    }
    return items;
}

void AppendPayPalItem(const PayPalItem& item, std::string& product_list) {
    for (const std::string* value : {&item.name, &item.number, &item.option_name1, &item.option_selection1,
                                     &item.option_name2, &item.option_selection2, &item.quantity}) {
        foundation::AppendTabField(*value, product_list);
    }
}

std::string CPayPalStringArray::GetField(std::size_t line, int field) const {
    // A line or field out of range gives an empty string.
    if (line >= size()) return {};
    const std::vector<std::string> fields = TabFields((*this)[line]);
    return field >= 0 && static_cast<std::size_t>(field) < fields.size() ? fields[field] : std::string();
}

PayPalCatalogueLine ParsePayPalCatalogueLine(std::string_view text) {
    const std::vector<std::string> fields = TabFields(text);
    PayPalCatalogueLine line;
    line.name = fields.size() > 0 ? fields[0] : std::string();
    line.number = fields.size() > 1 ? fields[1] : std::string();
    std::size_t at = 2;
    line.groups[0] = ReadGroup(fields, at);
    line.groups[1] = ReadGroup(fields, at);
    return line;
}

std::string FormatPayPalCatalogueLine(const PayPalCatalogueLine& line) {
    std::string out;
    foundation::AppendTabField(line.name, out);
    foundation::AppendTabField(line.number, out);
    AppendGroup(line.groups[0], out);
    AppendGroup(line.groups[1], out);
    return out;
}

bool CPayPalManager::LoadCatalogue() {
    // Once loaded, the cache is returned without reading the file again, so this object does not
    // see later changes to the file.
    if (loaded_) return true;
    foundation::CMyFile file;
    std::string text;
    if (!file.OpenWithRetry(file_name_, foundation::CMyFile::OpenMode::Existing) || !file.ReadAllText(text)) {
        return false;
    }
    lines_.clear();
    SplitLines(text, lines_);
    loaded_ = true;
    return true;
}

bool CPayPalManager::LoadCatalogue(CPayPalStringArray& lines) {
    const bool loaded = LoadCatalogue();
    // The copy is made even when loading fails; it is then whatever lines_ held, which is empty on
    // a fresh object.
    lines = lines_;
    return loaded;
}

void CPayPalManager::GetProductLists(std::vector<std::string>& names, std::vector<std::string>& numbers) {
    names.clear();
    numbers.clear();
    // A failed load is not reported here; the two lists just come back empty.
    LoadCatalogue();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        names.push_back(lines_.GetField(i, 0));
        numbers.push_back(lines_.GetField(i, 1));
    }
}

void CPayPalManager::GetProductOptions(std::string_view name, std::string_view number, std::string& option1_name,
                                       std::vector<std::string>& option1_values, std::string& option2_name,
                                       std::vector<std::string>& option2_values) {
    option1_name.clear();
    option2_name.clear();
    option1_values.clear();
    option2_values.clear();
    LoadCatalogue();
    for (const std::string& text : lines_) {
        const PayPalCatalogueLine line = ParsePayPalCatalogueLine(text);
        // With an empty name only numbers are compared, and the first matching line wins.
        const bool match = name.empty() ? platform::EqualsNoCase(line.number, number)
                                        : platform::EqualsNoCase(line.name, name);
        if (!match) continue;
        option1_name = line.groups[0].name;
        option1_values = line.groups[0].values;
        option2_name = line.groups[1].name;
        option2_values = line.groups[1].values;
        return;
    }
}

bool CPayPalManager::MergeProducts(std::string_view product_list) {
    foundation::CMyFile file;
    std::string text;
    // CreateWhenMissing lets the first merge start a new catalogue. The read, the merge and
    // ReplaceContent all use this one open file.
    if (!file.OpenWithRetry(file_name_, foundation::CMyFile::OpenMode::CreateWhenMissing) || !file.ReadAllText(text)) {
        return false;
    }
    CPayPalStringArray texts;
    SplitLines(text, texts);
    std::vector<PayPalCatalogueLine> lines;
    std::vector<bool> changed;
    for (const std::string& line : texts) {
        lines.push_back(ParsePayPalCatalogueLine(line));
        // changed keeps step with texts and lines, index for index, because the write loop reads
        // all three with the same index.
        changed.push_back(false);
    }
    for (const PayPalItem& item : SplitPayPalProductList(product_list)) {
        const int found = FindLine(lines, item);
        if (found < 0) {
            lines.push_back(NewLine(item));
            // A new line is stored already formatted, so changed stays false. A later item in the
            // same list can still grow it, and then it is formatted again.
            texts.push_back(FormatPayPalCatalogueLine(lines.back()));
            changed.push_back(false);
            continue;
        }
        PayPalCatalogueLine& line = lines[found];
        bool grown = AddToGroup(line.groups[0], item.option_name1, item.option_selection1);
        // The second AddToGroup comes first in the expression, so it runs even when the first
        // group already grew.
        grown = AddToGroup(line.groups[1], item.option_name2, item.option_selection2) || grown;
        if (grown) changed[found] = true;
    }
    // Lines that did not change are written back as they were read.
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += changed[i] ? FormatPayPalCatalogueLine(lines[i]) : texts[i];
        // Every line is written with CR LF, and the empty lines dropped by SplitLines are gone
        // from the rewritten file.
        out += "\r\n";
    }
    const bool written = file.ReplaceContent(out);
    if (written) {
        // The cache is refreshed only after a successful write, so it matches the file. A failed
        // write leaves lines_ and loaded_ as they were.
        lines_ = texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (changed[i]) lines_[i] = FormatPayPalCatalogueLine(lines[i]);
        }
        loaded_ = true;
    }
    return written;
}

}  // namespace mail
