// Fetchley's build of the form mail intake: the mail library's pass with the service's context. No progress or
// CSV export; uploads are read from the program folder and a mail whose upload is not there yet is kept; every
// notified address goes to "refresh.txt" first.
#pragma once

#include "mail/plugin_host.h"
#include "reports/user_security_record.h"
#include "services/fetchley/intake_pass.h"

namespace fetchley {

class MailIntakePass final : public FetchleyIntakePass {
public:
    void RunPass(const FetchleyIntakeContext& context) override;

private:
    mail::PluginHost plugins_;        // one per program: it caches the plug-in between hooks
    reports::UserAccessState users_;  // no user logs in to the service: owners by the form's rules alone
};

}  // namespace fetchley
