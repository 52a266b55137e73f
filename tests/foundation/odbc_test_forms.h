// Forms as the ODBC store sees them, set by the test: which exist, their pages' fields and page times.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/form_odbc_base.h"
#include "platform/ascii_case.h"

namespace test_support {

class TestOdbcForms : public foundation::OdbcFormSource {
public:
    struct Form {
        std::string name;
        std::int64_t page_time = 0;  // 0: no page
        std::vector<std::string> fields;
        std::vector<std::string> kinds;
    };

    void Set(Form form) { forms_[Key(form.name)] = std::move(form); }
    Form& Get(const std::string& name) { return forms_.at(Key(name)); }
    void Remove(const std::string& name) { forms_.erase(Key(name)); }

    std::optional<std::string> CatalogueName(std::string_view form) const override {
        auto found = forms_.find(Key(form));
        if (found == forms_.end()) return std::nullopt;
        return found->second.name;
    }
    std::int64_t PageTime(std::string_view form) const override {
        auto found = forms_.find(Key(form));
        return found == forms_.end() ? 0 : found->second.page_time;
    }
    bool ListPageFields(std::string_view form, std::vector<std::string>& names,
                        std::vector<std::string>& kinds) const override {
        names.clear();
        kinds.clear();
        auto found = forms_.find(Key(form));
        if (found == forms_.end() || found->second.page_time == 0) return false;
        names = found->second.fields;
        kinds = found->second.kinds;
        return true;
    }

    // The fixture form "Loan": Name (text), Comments (textarea) and Age.
    static Form Loan(std::int64_t page_time = 1000) {
        return {"Loan", page_time, {"Name", "Comments", "Age"}, {"text", "textarea", "text"}};
    }

private:
    static std::string Key(std::string_view name) {
        std::string key(name);
        for (char& c : key) c = platform::AsciiLower(c);
        return key;
    }
    std::map<std::string, Form> forms_;
};

// Ids counted up by the test, as the record store's shared counter would hand them out.
struct CountingIds {
    int next = 1;
    bool operator()(std::string& id) {
        id = std::to_string(next++);
        return true;
    }
};

}  // namespace test_support
