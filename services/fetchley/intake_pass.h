// What the service loop asks of the form mail intake: one pass over the form mailbox of the program folder.
// The intake implements it; the loop hands it the settings it loaded at its start and the step that tells
// the notified users' Quillets of the new record.
#pragma once

#include <functional>
#include <string_view>

#include "foundation/company_data.h"
#include "foundation/form_dbase.h"
#include "foundation/form_template_list.h"
#include "mail/form_email_parameters.h"

namespace fetchley {

struct FetchleyIntakeContext {
    const mail::CFormEmailParameters& settings;  // loaded once, when the loop started
    const foundation::CHtmlFormTemplateList& forms;  // the form catalogue, loaded at start-up
    const foundation::CCompanyData& company;
    foundation::CFormDBase* store;  // the record store chosen at start-up; null when the loop runs without start-up
    // Called with the address of every notification recipient, before the mail to it is sent, whatever
    // becomes of the mail (the fallback general and company addresses too).
    std::function<void(std::string_view address)> before_notification;
};

class FetchleyIntakePass {
public:
    virtual ~FetchleyIntakePass() = default;
    // Downloads, stores, confirms and notifies; failures are handled inside, the loop goes on regardless.
    virtual void RunPass(const FetchleyIntakeContext& context) = 0;
};

}  // namespace fetchley
