// Reading "email.dat" for the service: its loop loads the settings once, the rate job again for each run.
#pragma once

#include "mail/form_email_parameters.h"

namespace fetchley {

// Fills `settings` from "email.dat". False, with the record as it was, when the file is missing, cannot be
// read, is too long or its first field is empty.
bool LoadEmailSettings(mail::CFormEmailParameters& settings);

}  // namespace fetchley
