// The desktop's small lists of forms: the catalogue's names, the File New entries with their command ids and
// title counters, and the records open in documents, with the request text that opens one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The text with which a template asks the desktop to open a record document: record key, name field, page
// path, new flag ("0" or "1"), form name and second name field, each followed by a TAB.
std::string DocumentOpenRequest(std::string_view record_key, std::string_view name_field, std::string_view page_path,
                                bool new_form, std::string_view form_name, std::string_view second_name_field);

// The record key of a request: the text before its first TAB (a bare key is its own key).
std::string_view RecordKeyOfRequest(std::string_view key_or_request);

// The catalogue's form names in catalogue order, as the desktop's start-up adds them.
class CHtmlFormList {
public:
    void Add(std::string_view form_name) { names_.emplace_back(form_name); }
    // Appends every name to the array.
    void GetNames(std::vector<std::string>& names) const;

private:
    std::vector<std::string> names_;
};

// One entry per form the user may open from File New, in name order (ASCII case ignored), each with its
// command id and the counter of its new documents.
class CHtmlFileNewList {
public:
    struct Entry {
        std::string form_name;
        unsigned command_id = 0;
        unsigned new_count = 0;
    };

    // Inserts before the first greater name (after equal ones); the counter starts at 0. Ids are the caller's.
    void Add(std::string_view form_name, unsigned command_id);
    // False (empty name) for an id not in the list.
    bool GetNameByCommandId(unsigned command_id, std::string& form_name) const;
    // "New <form><count>" for the entry of exactly that name, whose counter then moves on. False, with nothing
    // changed, when no name matches exactly.
    bool MakeNewTitle(std::string_view form_name, std::string& title);
    // Removes the first entry of exactly that name; false when none.
    bool Remove(std::string_view form_name);
    // Empties the array and fills it with the names in list order.
    void GetNames(std::vector<std::string>& names) const;

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The record keys of the open documents, compared exactly. Each call takes a key or a whole request.
class COpenHtmlFileList {
public:
    void Add(std::string_view key_or_request);             // an empty key adds nothing
    bool Remove(std::string_view key_or_request);          // the first equal key
    bool Contains(std::string_view key_or_request) const;  // false for an empty key
    std::size_t size() const { return keys_.size(); }

private:
    std::vector<std::string> keys_;
};

}  // namespace foundation
