/*
 * Installs the PayPal form type by copying its delivered configuration into "Config". The first
 * time, it also runs a process-wide hook and shows a restart message. The hook lives in a
 * function-local static, so SetFormTableHook must be called before InstallPayPalFormType for the
 * hook to run.
 */
#include "foundation/paypal_form_config.h"

#include <filesystem>
#include <utility>

#include "foundation/whole_file.h"
#include "platform/folders.h"
#include "platform/message_sink.h"

namespace foundation {
namespace {

FormTableHook& TableHook() {
    static FormTableHook hook;
    return hook;
}

std::string DeliveredConfigPath() { return std::string("paypal/") + kPayPalFormName + ".txt"; }
std::string InstalledConfigPath() { return std::string("Config/") + kPayPalFormName + ".txt"; }

}  // namespace

void SetFormTableHook(FormTableHook hook) {
    TableHook() = std::move(hook);
}

bool InstallPayPalFormConfig() {
    const WholeFile delivered = ReadWholeFile(DeliveredConfigPath());
    if (!delivered) return false;
    if (!platform::MakeFolder("Config")) return false;
    return WriteBufferToFile(InstalledConfigPath(), delivered.bytes);
}

void InstallPayPalFormType() {
    std::error_code ignored;
    // Existence is checked before the copy, because the copy creates the file; a failed check
    // counts as not existing.
    const bool existed = std::filesystem::exists(InstalledConfigPath(), ignored);
    // The hook runs before the copy, so it runs even when the copy then fails.
    if (!existed && TableHook()) TableHook()(kPayPalFormName);
    const bool installed = InstallPayPalFormConfig();
    if (!existed && installed) platform::ShowMessage(kPayPalRestartMessage);
}

}  // namespace foundation
