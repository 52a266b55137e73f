// File New entries, open records and the catalogue's names.
#include "foundation/form_lists.h"

#include <algorithm>

#include "foundation/text_helpers.h"
#include "platform/ascii_case.h"

namespace foundation {

// Every field, the last included, is followed by a TAB, so RecordKeyOfRequest can cut the key at
// the first TAB whatever the other fields hold.
std::string DocumentOpenRequest(std::string_view record_key, std::string_view name_field, std::string_view page_path,
                                bool new_form, std::string_view form_name, std::string_view second_name_field) {
    std::string request;
    AppendTabField(record_key, request);
    AppendTabField(name_field, request);
    AppendTabField(page_path, request);
    AppendTabField(new_form ? "1" : "0", request);
    AppendTabField(form_name, request);
    AppendTabField(second_name_field, request);
    return request;
}

std::string_view RecordKeyOfRequest(std::string_view key_or_request) {
    // With no TAB, find returns npos and substr keeps the whole text.
    return key_or_request.substr(0, key_or_request.find('\t'));
}

void CHtmlFormList::GetNames(std::vector<std::string>& names) const {
    names.insert(names.end(), names_.begin(), names_.end());
}

void CHtmlFileNewList::Add(std::string_view form_name, unsigned command_id) {
    // The search stops only at a strictly greater name, so equal names (case ignored) stay in the
    // order added: adding "b", "A", "a" gives "A", "a", "b".
    const auto after = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return platform::CompareNoCase(entry.form_name, form_name) > 0;
    });
    entries_.insert(after, Entry{std::string(form_name), command_id, 0});
}

bool CHtmlFileNewList::GetNameByCommandId(unsigned command_id, std::string& form_name) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.command_id == command_id; });
    // form_name is overwritten in both cases, cleared when the id is not found.
    form_name = found != entries_.end() ? found->form_name : std::string();
    return found != entries_.end();
}

bool CHtmlFileNewList::MakeNewTitle(std::string_view form_name, std::string& title) {
    // Unlike the case-blind ordering in Add, this lookup and Remove compare exactly, so "loan"
    // does not find "Loan".
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.form_name == form_name; });
    if (found == entries_.end()) {
        title.clear();
        return false;
    }
    // The counter is read and then incremented, with no space before it: the first title for
    // "Loan" is "New Loan0", the next "New Loan1".
    title = "New " + found->form_name + std::to_string(found->new_count++);
    return true;
}

bool CHtmlFileNewList::Remove(std::string_view form_name) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.form_name == form_name; });
    if (found == entries_.end()) return false;
    entries_.erase(found);
    return true;
}

void CHtmlFileNewList::GetNames(std::vector<std::string>& names) const {
    names.clear();
    for (const Entry& entry : entries_) names.push_back(entry.form_name);
}

void COpenHtmlFileList::Add(std::string_view key_or_request) {
    const std::string_view key = RecordKeyOfRequest(key_or_request);
    // Duplicate keys are kept, and Remove takes them off one at a time.
    if (!key.empty()) keys_.emplace_back(key);
}

bool COpenHtmlFileList::Remove(std::string_view key_or_request) {
    const auto found = std::find(keys_.begin(), keys_.end(), RecordKeyOfRequest(key_or_request));
    if (found == keys_.end()) return false;
    keys_.erase(found);
    return true;
}

bool COpenHtmlFileList::Contains(std::string_view key_or_request) const {
    const std::string_view key = RecordKeyOfRequest(key_or_request);
    // An empty key is refused before searching.
    return !key.empty() && std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

}  // namespace foundation
