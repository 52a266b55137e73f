// Binds members of an object (texts, integers, flags) to a file of one value per line, CR LF ended.
#pragma once

#include <string>
#include <vector>

namespace foundation {

class CPropertyListFromClass {
public:
    enum class Kind { Text = 1, Integer = 2, Flag = 3 };
    struct ClassEntry {
        Kind kind = Kind::Text;
        std::string* text = nullptr;
        int* integer = nullptr;
        bool* flag = nullptr;
    };

    explicit CPropertyListFromClass(std::string file_name = {}) : file_name_(std::move(file_name)) {}
    virtual ~CPropertyListFromClass() = default;
    // The entries point into the owning object: a copy would point into the wrong one.
    CPropertyListFromClass(const CPropertyListFromClass&) = delete;
    CPropertyListFromClass& operator=(const CPropertyListFromClass&) = delete;

    // Line order is binding order.
    void AddText(std::string& member) { entries_.push_back({Kind::Text, &member, nullptr, nullptr}); }
    void AddInteger(int& member) { entries_.push_back({Kind::Integer, nullptr, &member, nullptr}); }
    void AddFlag(bool& member) { entries_.push_back({Kind::Flag, nullptr, nullptr, &member}); }

    void SetFileName(std::string file_name) { file_name_ = std::move(file_name); }
    const std::string& FileName() const { return file_name_; }

    // Line i sets entry i: a text as it stands, an integer in decimal, a flag set when its number is not 0.
    // Any line end is accepted and the last line needs none; a shorter file sets only the first members,
    // surplus lines are ignored. A missing or unreadable file changes nothing (false).
    bool Load();
    // Writes every value and CR LF in entry order (a CR or LF inside a text as a blank, so that every later
    // member stays on its line). False when the file could not be written.
    bool Save() const;

private:
    std::vector<ClassEntry> entries_;
    std::string file_name_;
};

}  // namespace foundation
