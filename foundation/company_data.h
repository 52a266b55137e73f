// The company record of "company.txt": one line of 15 TAB-ended fields, loaded by every program at start.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

class CHtmlFormTemplateList;

struct CCompanyInfo {
    std::string company_name;       // field 1
    std::string street;             // field 2
    std::string city;               // field 3
    std::string state;              // field 4
    std::string zip_code;           // field 5
    std::string contact_name;       // not in the file: kept for the running session only
    std::string email;              // field 6
    std::string phone;              // field 7
    std::string https_web_site;     // field 14; the web site when empty
    std::string web_site;           // field 8
    std::string logo_url;           // field 9
    std::string title_color;        // field 10, hexadecimal
    std::string background_color;   // field 11, hexadecimal
    std::string opt_in_policy;      // field 12: "", "Single Opt in" or "Double Opt In"
    std::string paypal_support;     // field 13: "1" or empty
    std::string do_not_print_paypal;  // field 15: "1" or empty
};

class CCompanyData {
public:
    // Loads "company.txt".
    CCompanyData();

    // Sets the 15 file members from the file; a missing or unreadable file changes nothing.
    void Load();

    // Writes the file whole; with the PayPal flag set, installs the PayPal form type. Then loads again.
    // False when the file could not be written (no PayPal step then).
    bool Save();

    // A form's site address: its own https web site when its template has one, else the company's.
    std::string GetFormSiteAddress(const CHtmlFormTemplateList& forms, std::string_view form_name) const;
    // Where a form posts: its site address, a slash and "form.php".
    std::string GetFormHandlerUrl(const CHtmlFormTemplateList& forms, std::string_view form_name) const;

    const std::string& FileName() const { return file_name_; }

    CCompanyInfo info;

private:
    std::string file_name_ = "company.txt";
};

}  // namespace foundation
