// The daily rate job: publishing the rate pages with the settings of "email.dat", read again for each run.
#pragma once

#include <functional>
#include <string>

#include "foundation/company_data.h"
#include "mail/form_email_parameters.h"

namespace fetchley {

inline constexpr char kRateSettingsMessage[] =
    "Your form email address, company website or ftp parameters are not set.";

// Builds the rate pages and uploads them with the FTP settings; returns the failure text (empty on success).
// The bank work plugs in the builders and the upload; until then nothing is published.
using RatePagePublisher =
    std::function<std::string(const mail::CFormEmailParameters& settings, const foundation::CCompanyData& company)>;

// Reads "email.dat" and "company.txt"; when the form address, the web site, the FTP user, the FTP password or
// the site root is missing, shows kRateSettingsMessage and uploads nothing. Otherwise calls `publisher` once
// and shows the failure text it returns.
void PublishRatePages(const RatePagePublisher& publisher);

}  // namespace fetchley
