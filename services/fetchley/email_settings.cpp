/*
 * Loads the service's mail settings by reading the encrypted settings file within its size limit
 * and then parsing its text.
 */
#include "services/fetchley/email_settings.h"

#include "foundation/file_cipher.h"

namespace fetchley {

bool LoadEmailSettings(mail::CFormEmailParameters& settings) {
    const foundation::EncryptedFile file =
        foundation::ReadEncryptedFile(mail::kEmailParametersFile, mail::kEmailParametersLimit);
    return file.ok() && mail::ReadEmailParametersText(file.bytes, settings);
}

}  // namespace fetchley
