#include "services/fetchley/rate_job.h"

#include "platform/message_sink.h"

namespace fetchley {

void PublishRatePages(const RatePagePublisher& publisher) {
    mail::CFormEmailParameters settings;
    const bool loaded = settings.Load();
    const foundation::CCompanyData company;
    if (!loaded || settings.FormAddress.empty() || company.info.web_site.empty() || settings.FtpUser.empty() ||
        settings.FtpPassword.empty() || settings.SiteRoot.empty()) {
        // Nobody can be asked for the missing settings here, and an upload without them can only fail.
        platform::ShowMessage(kRateSettingsMessage, platform::MessageKind::Warning);
        return;
    }
    if (!publisher) return;
    const std::string failure = publisher(settings, company);
    if (!failure.empty()) platform::ShowMessage(failure, platform::MessageKind::Error);
}

}  // namespace fetchley
