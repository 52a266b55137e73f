// One form type: the members of its configuration file "Config\<form>.txt" (31 lines, CR LF), loaded from and
// saved back to the same lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class CHtmlFormTemplate {
public:
    static constexpr std::string_view kTreeClassName = "CHtmlAppTC";           // line 1
    static constexpr std::string_view kDocumentTemplateName = "IDR_HTMLTYPE";  // line 6
    static constexpr int kDocumentTemplateId = 14040;
    static constexpr int kConfigLineCount = 31;
    // The branch and department tables: the user records keep the same limits, and the access rules compare them.
    static constexpr std::size_t kMaxTableNames = 199;
    static constexpr std::size_t kMaxTableNameLength = 29;
    // Line 22 written by us: this prefix, then the base64 of the password enciphered with the file key.
    static constexpr std::string_view kSealedPasswordPrefix = "{BF}";

    CHtmlFormTemplate() = default;
    virtual ~CHtmlFormTemplate() = default;

    // Reads the lines of a configuration text into the members; missing lines read as empty texts and cleared
    // flags. Sets the page path.
    void LoadConfig(std::string_view text);

    // The 31 lines as SaveConfig writes them. A CR or LF inside a text becomes a blank, so every line stays in
    // its place; a non-empty FTP password is enciphered.
    std::string BuildConfigText() const;

    // Takes the form name, sets both tree ids to -1 and the page path, and replaces the configuration file under
    // its lock (mode 0600 when it holds a password). False, with no file written, for an invalid form name, or
    // when the lock or the write fails; the old file is then intact.
    bool SaveConfig(std::string_view form_name);

    // Empties both tables and fills them from TAB-ended lists: names cut to 29 characters, at most 199 names, an
    // empty name skipped.
    void ParseBranchDepartmentLists(std::string_view branch_list, std::string_view department_list);
    // Each table's names, each followed by a TAB.
    void BuildBranchDepartmentLists(std::string& branch_list, std::string& department_list) const;

    // Line 1 named the form-tree class. The desktop keeps its own bars and trees by form name.
    bool has_tree_class = true;
    int tree_id1 = -1;  // lines 2 and 3, always written as -1
    int tree_id2 = -1;
    std::string form_name;   // line 4
    std::string page_path;   // "srchtm\<form>.htm", set on load and save
    std::string name_field;  // line 5: names the submitter, and tells a record text as this form's
    int document_template_id = kDocumentTemplateId;  // 14040 when line 6 is "IDR_HTMLTYPE", else 0
    bool company_name_flag = false;                  // line 7: the name field holds a company name
    std::string contact_field;                       // line 8
    std::string phone_field;                         // line 9
    std::string email_field;                         // line 10
    std::string notification_users;                  // line 11: user names, each followed by a TAB
    bool new_file_list = false;                      // line 12: new records go to the new-file list
    std::vector<std::string> branches;               // line 13
    std::vector<std::string> departments;            // line 14
    std::string branch_field;                        // line 15
    std::string department_field;                    // line 16
    std::string export_folder;                       // line 17
    bool show_only_form = false;                     // line 18
    std::string ftp_server;                          // line 19
    std::string site_root;                           // line 20
    std::string ftp_user;                            // line 21
    std::string ftp_password;                        // line 22, held in clear in memory only
    std::string opt_in_policy;                       // line 23
    std::string opt_in_check_field;                  // line 24
    bool round_robin = false;                        // line 25
    bool owner_only_view = false;                    // line 26
    bool forward_encrypted = false;                  // line 27
    std::string https_site;                          // line 28
    std::string full_site_path;                      // line 29
    std::string second_name_field;                   // line 30
    bool do_not_publish = false;                     // line 31
};

}  // namespace foundation
