// The consent commands that confirmation and opt-out links mail to the form mailbox, and the form's opt-in
// settings.
#pragma once

#include <string>
#include <string_view>

namespace foundation {
class CFormDBase;
class CHtmlFormTemplateList;
}  // namespace foundation

namespace mail {

// The form's consent box field (line 24 of its configuration), or "Single_Opt_In" when it names none or the
// form is not in the catalogue.
std::string GetFormOptInPolicy(const foundation::CHtmlFormTemplateList& forms, std::string_view form_name);

// Carries out "@@@@@OPTINCOMMAND@@@@@<key>": takes the pending opt-in of the key and sets "Double_Opt_In" to
// "ON" in its record (filed under the form, or still unfiled under "\<id>" in the text store). True when a
// record was changed; an unknown, expired or used key changes nothing.
bool ConfirmOptInCommand(std::string_view received_text, foundation::CFormDBase& store);

}  // namespace mail
