// The configuration file of one form type.
#include "foundation/form_template.h"

#include <array>

#include "foundation/form_name.h"
#include "foundation/sealed_password.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"

namespace foundation {

namespace {

// Only a first character '1' counts: "1" and "10" give true, while "", "0" and "yes" give false.
bool FlagOf(const std::string& line) {
    return !line.empty() && line.front() == '1';
}

// A line that starts with an optional sign and digits; anything else reads as 0.
int IntegerOf(const std::string& line) {
    std::size_t i = 0;
    bool negative = false;
    // A leading sign is consumed; "-3" gives -3 and "12abc" gives 12.
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        // Above 2147483647 the whole line reads 0, whatever its sign, so "-2147483648" also gives
        // 0.
        if (value > 0x7FFFFFFF) return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

// One written line: a CR or LF inside the value would end it early and shift every later line.
void AppendLine(std::string& out, std::string_view value) {
    for (const char c : value) out += (c == '\r' || c == '\n') ? ' ' : c;
    out += "\r\n";
}

// Written in decimal with a minus sign, so -1 reads back through IntegerOf as -1.
void AppendLine(std::string& out, int value) {
    AppendLine(out, std::to_string(value));
}
void AppendLine(std::string& out, bool flag) {
    // Written as "1" or "0", the only forms FlagOf separates.
    AppendLine(out, flag ? std::string_view("1") : "0");
}

void ParseTable(std::string_view list, std::vector<std::string>& table) {
    table.clear();
    std::size_t position = 0;
    std::string name;
    // Reading stops after 199 names or when GetNextTabField finds no more fields. An empty name is
    // skipped without counting toward the limit.
    while (table.size() < CHtmlFormTemplate::kMaxTableNames && GetNextTabField(name, list, position)) {
        if (name.empty()) continue;
        if (name.size() > CHtmlFormTemplate::kMaxTableNameLength) name.resize(CHtmlFormTemplate::kMaxTableNameLength);
        table.push_back(name);
    }
}

// The same limits when written, whatever a caller put into the table.
std::string BuildTable(const std::vector<std::string>& table) {
    std::string list;
    std::size_t count = 0;
    for (const std::string& name : table) {
        if (name.empty()) continue;
        // Only non-empty names are counted, and the loop stops on the 200th.
        if (++count > CHtmlFormTemplate::kMaxTableNames) break;
        AppendTabField(std::string_view(name).substr(0, CHtmlFormTemplate::kMaxTableNameLength), list);
    }
    return list;
}

}  // namespace

void CHtmlFormTemplate::LoadConfig(std::string_view text) {
    std::array<std::string, kConfigLineCount> lines;
    TextCursor cursor(text);
    for (std::string& line : lines) ReadNextLine(cursor, line);  // past the end every line reads empty

    // True only for an exact match with the tree class name.
    has_tree_class = lines[0] == kTreeClassName;
    tree_id1 = IntegerOf(lines[1]);
    tree_id2 = IntegerOf(lines[2]);
    form_name = lines[3];
    name_field = lines[4];
    document_template_id = lines[5] == kDocumentTemplateName ? kDocumentTemplateId : 0;
    company_name_flag = FlagOf(lines[6]);
    contact_field = lines[7];
    phone_field = lines[8];
    email_field = lines[9];
    notification_users = lines[10];
    new_file_list = FlagOf(lines[11]);
    ParseBranchDepartmentLists(lines[12], lines[13]);
    branch_field = lines[14];
    department_field = lines[15];
    export_folder = lines[16];
    show_only_form = FlagOf(lines[17]);
    ftp_server = lines[18];
    site_root = lines[19];
    ftp_user = lines[20];
    ftp_password = UnsealPassword(lines[21]);
    opt_in_policy = lines[22];
    opt_in_check_field = lines[23];
    round_robin = FlagOf(lines[24]);
    owner_only_view = FlagOf(lines[25]);
    forward_encrypted = FlagOf(lines[26]);
    https_site = lines[27];
    full_site_path = lines[28];
    second_name_field = lines[29];
    do_not_publish = FlagOf(lines[30]);
    page_path = FormPagePath(form_name);
}

std::string CHtmlFormTemplate::BuildConfigText() const {
    std::string branch_list;
    std::string department_list;
    BuildBranchDepartmentLists(branch_list, department_list);

    std::string out;
    AppendLine(out, kTreeClassName);
    AppendLine(out, tree_id1);
    AppendLine(out, tree_id2);
    AppendLine(out, form_name);
    AppendLine(out, name_field);
    AppendLine(out, kDocumentTemplateName);
    AppendLine(out, company_name_flag);
    AppendLine(out, contact_field);
    AppendLine(out, phone_field);
    AppendLine(out, email_field);
    AppendLine(out, notification_users);
    AppendLine(out, new_file_list);
    AppendLine(out, branch_list);
    AppendLine(out, department_list);
    AppendLine(out, branch_field);
    AppendLine(out, department_field);
    AppendLine(out, export_folder);
    AppendLine(out, show_only_form);
    AppendLine(out, ftp_server);
    AppendLine(out, site_root);
    AppendLine(out, ftp_user);
    AppendLine(out, SealPassword(ftp_password));
    AppendLine(out, opt_in_policy);
    AppendLine(out, opt_in_check_field);
    AppendLine(out, round_robin);
    AppendLine(out, owner_only_view);
    AppendLine(out, forward_encrypted);
    AppendLine(out, https_site);
    AppendLine(out, full_site_path);
    AppendLine(out, second_name_field);
    AppendLine(out, do_not_publish);
    return out;
}

bool CHtmlFormTemplate::SaveConfig(std::string_view new_form_name) {
    // The name is checked before any member changes, so a rejected name leaves the object as it
    // was.
    if (!IsValidFormName(new_form_name)) return false;
    form_name = new_form_name;
    tree_id1 = -1;
    tree_id2 = -1;
    page_path = FormPagePath(form_name);
    std::optional<mode_t> mode;
    // Without a password the mode is left unset, and WriteStringToFile picks the file's mode.
    if (!ftp_password.empty()) mode = kPrivateFileMode;
    return WriteStringToFile(BuildConfigText(), FormConfigPath(form_name), mode);
}

void CHtmlFormTemplate::ParseBranchDepartmentLists(std::string_view branch_list, std::string_view department_list) {
    ParseTable(branch_list, branches);
    ParseTable(department_list, departments);
}

void CHtmlFormTemplate::BuildBranchDepartmentLists(std::string& branch_list, std::string& department_list) const {
    branch_list = BuildTable(branches);
    department_list = BuildTable(departments);
}

}  // namespace foundation
