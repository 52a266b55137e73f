/*
 * Loads the optional plug-in shared library from the program folder and calls its exported hooks
 * around document and form events. Most events come in pairs: a Start call returns the library's
 * text plus a PluginToken, which the caller passes to the matching Complete call. The library
 * cached by GetPluginLibrary stays loaded from the Start until a Complete or single-shot call runs
 * FreePluginLibrary. Without the library, a received PayPal form goes to the configured print
 * routine unless printing is switched off. PluginButtonCall holds either the host's cached library
 * or a library of its own until its call is made.
 */
#include "foundation/paypal_form_config.h"
#include "mail/plugin_host.h"

#include <utility>

#include "foundation/company_data.h"
#include "mail/paypal_notice_print.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"

namespace mail {

namespace {

// A NUL-terminated copy for the library; the record texts never hold NUL.
struct CText {
    // The copy gives the library a NUL-terminated pointer, valid until the end of the full
    // expression that creates the temporary.
    explicit CText(std::string_view text) : value(text) {}
    const char* get() const { return value.c_str(); }
    std::string value;
};

std::optional<std::string> CopyOf(const char* text) {
    // A null result from the library stays distinct from an empty text.
    if (!text) return std::nullopt;
    return std::string(text);
}

std::size_t FindLastNoCase(std::string_view text, std::string_view search) {
    if (search.size() > text.size()) return std::string_view::npos;
    // The search walks from the last possible start down to 0, so the last occurrence wins: in
    // "a.dll.DLL" it finds position 5.
    for (std::size_t at = text.size() - search.size() + 1; at-- > 0;) {
        if (platform::EqualsNoCase(text.substr(at, search.size()), search)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string PluginLibraryFileName(std::string_view name) {
    std::string file(name);
    // Example: "plug.dll" becomes "plug.so", "plug.DLL.bak" becomes "plug.so.bak", and "plug"
    // becomes "plug.so".
    if (file.ends_with(".so")) return file;
    const std::size_t dll = FindLastNoCase(file, ".dll");
    if (dll != std::string::npos) return file.replace(dll, 4, ".so");
    return file + ".so";
}

PluginHost::PluginHost(PluginHostSettings settings) : settings_(std::move(settings)) {
    // An empty folder means the working directory at construction. It is made absolute so that
    // plug-in paths do not follow later changes of the working directory.
    if (settings_.program_folder.empty()) settings_.program_folder = std::filesystem::current_path();
    settings_.program_folder = std::filesystem::absolute(settings_.program_folder);
    // Defaults are set only where the caller gave no routine, so a caller's own routines are kept.
    if (!settings_.print_paypal_notice) settings_.print_paypal_notice = PrintPayPalNotice;
    if (!settings_.paypal_printing_off) {
        // The company setting is read again on every check, not once here.
        settings_.paypal_printing_off = [] { return foundation::CCompanyData().info.do_not_print_paypal == "1"; };
    }
}

std::optional<platform::DynamicLibrary> PluginHost::LoadPluginLibrary(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    const std::filesystem::path file(PluginLibraryFileName(name));
    // Never a bare name: the loader would search its own folders and LD_LIBRARY_PATH, not the program folder.
    const std::filesystem::path path = file.is_absolute() ? file : settings_.program_folder / file;
    return platform::DynamicLibrary::Open(path.string());
}

const platform::DynamicLibrary* PluginHost::GetPluginLibrary() {
    // Only a successful load is cached, so a failed load is tried again on every call.
    if (!cached_) cached_ = LoadPluginLibrary(kPluginBaseName);
    return cached_ ? &*cached_ : nullptr;
}

void PluginHost::FreePluginLibrary() { cached_.reset(); }

bool PluginHost::CallPluginExport(const char* name) {
    // This load is separate from the cache and is unloaded on return. A missing library or export
    // counts as success; otherwise a nonzero return from the export means success.
    const auto library = LoadPluginLibrary(kPluginBaseName);
    if (!library) return true;
    const auto hook = library->Function<LedgerwellInitHook>(name);
    return hook ? hook() != 0 : true;
}

PluginStartResult PluginHost::CallStart(const char* export_name, std::string_view form,
                                        std::string_view record_id, std::string_view record_text) {
    const platform::DynamicLibrary* library = GetPluginLibrary();
    if (!library) return {};
    const auto hook = library->Function<LedgerwellDocumentStart>(export_name);
    if (!hook) return {};
    const char* result = hook(CText(form).get(), CText(record_id).get(), CText(record_text).get());
    // The caller gets a copy of the text to use; the raw pointer is kept in the token only to be
    // handed back to the Complete hook.
    return {CopyOf(result), PluginToken(result)};
}

void PluginHost::CallComplete(const char* export_name, std::string_view form, std::string_view record_id,
                              std::string_view record_text, PluginToken start) {
    if (const platform::DynamicLibrary* library = GetPluginLibrary()) {
        if (const auto hook = library->Function<LedgerwellDocumentComplete>(export_name)) {
            hook(CText(form).get(), CText(record_id).get(), CText(record_text).get(), start.pointer_);
        }
    }
    // The cache is dropped even when no hook was found, so each Start and Complete pair loads the
    // library anew.
    FreePluginLibrary();
}

PluginStartResult PluginHost::OnNewDocumentStart(std::string_view form, std::string_view record_id) {
    const platform::DynamicLibrary* library = GetPluginLibrary();
    if (!library) return {};
    const auto hook = library->Function<LedgerwellNewDocumentStart>("OnNewDocumentStart");
    if (!hook) return {};
    const char* result = hook(CText(form).get(), CText(record_id).get());
    return {CopyOf(result), PluginToken(result)};
}

void PluginHost::OnNewDocumentComplete(std::string_view form, std::string_view record_id, PluginToken start) {
    if (const platform::DynamicLibrary* library = GetPluginLibrary()) {
        if (const auto hook = library->Function<LedgerwellNewDocumentComplete>("OnNewDocumentComplete")) {
            hook(CText(form).get(), CText(record_id).get(), start.pointer_);
        }
    }
    FreePluginLibrary();
}

PluginStartResult PluginHost::OnOpenDocumentStart(std::string_view form, std::string_view record_id,
                                                  std::string_view record_text) {
    return CallStart("OnOpenDocumentStart", form, record_id, record_text);
}

void PluginHost::OnOpenDocumentComplete(std::string_view form, std::string_view record_id,
                                        std::string_view record_text, PluginToken start) {
    CallComplete("OnOpenDocumentComplete", form, record_id, record_text, start);
}

PluginStartResult PluginHost::OnFileSaveNewFormStart(std::string_view form, std::string_view record_id,
                                                     std::string_view record_text) {
    return CallStart("OnFileSaveNewFormStart", form, record_id, record_text);
}

void PluginHost::OnFileSaveNewFormComplete(std::string_view form, std::string_view record_id,
                                           std::string_view record_text, PluginToken start) {
    CallComplete("OnFileSaveNewFormComplete", form, record_id, record_text, start);
}

PluginStartResult PluginHost::OnFileSaveExistingFormStart(std::string_view form, std::string_view record_id,
                                                          std::string_view record_text) {
    return CallStart("OnFileSaveExistingFormStart", form, record_id, record_text);
}

void PluginHost::OnFileSaveExistingFormComplete(std::string_view form, std::string_view record_id,
                                                std::string_view record_text, PluginToken start) {
    CallComplete("OnFileSaveExistingFormComplete", form, record_id, record_text, start);
}

void PluginHost::OnCloseDocument(std::string_view form, std::string_view record_id) {
    // For a document without an id nothing is called and the cache is not freed.
    if (record_id.empty()) return;
    if (const platform::DynamicLibrary* library = GetPluginLibrary()) {
        if (const auto hook = library->Function<LedgerwellCloseDocument>("OnCloseDocument")) {
            hook(CText(form).get(), CText(record_id).get());
        }
    }
    FreePluginLibrary();
}

PluginStartResult PluginHost::CallOnInternetFormReceived1(std::string_view form, std::string_view record_text,
                                                          std::string_view received_text) {
    const platform::DynamicLibrary* library = GetPluginLibrary();
    // Printing happens only when no library loads. A library that lacks the export prints nothing.
    if (!library) {
        if (platform::EqualsNoCase(form, foundation::kPayPalFormName) && settings_.print_paypal_notice &&
            !settings_.paypal_printing_off()) {
            settings_.print_paypal_notice(received_text);
        }
        // With a library, it stays cached after this call for CallOnInternetFormReceived2, which
        // frees it.
        return {};
    }
    const auto hook = library->Function<LedgerwellFormReceived1>("OnInternetFormReceived1");
    if (!hook) return {};
    const char* result = hook(CText(form).get(), CText(record_text).get());
    return {CopyOf(result), PluginToken(result)};
}

int PluginHost::CallOnInternetFormReceived2(std::string_view form, std::string_view record_text,
                                            PluginToken received1) {
    // The result is 0 when the library or the export is missing.
    int result = 0;
    if (const platform::DynamicLibrary* library = GetPluginLibrary()) {
        if (const auto hook = library->Function<LedgerwellFormReceived2>("OnInternetFormReceived2")) {
            result = hook(CText(form).get(), CText(record_text).get(), received1.pointer_);
        }
    }
    FreePluginLibrary();
    return result;
}

int PluginHost::CallOnInternetFormReceivedSaveComplete(std::string_view form, std::string_view record_id,
                                                       std::string_view record_text) {
    int result = 0;
    if (const platform::DynamicLibrary* library = GetPluginLibrary()) {
        if (const auto hook =
                library->Function<LedgerwellFormReceivedSaveComplete>("OnInternetFormReceivedSaveComplete")) {
            result = hook(CText(form).get(), CText(record_id).get(), CText(record_text).get());
        }
    }
    FreePluginLibrary();
    return result;
}

void PluginHost::CallOnInvalidForm(std::string_view received_text) {
    if (const platform::DynamicLibrary* library = GetPluginLibrary()) {
        if (const auto hook = library->Function<LedgerwellInvalidForm>("OnInvalidForm")) {
            hook(CText(received_text).get());
        }
    }
    FreePluginLibrary();
}

PluginButtonCall PluginHost::FindButtonFunction(std::string_view library_name, const std::string& function_name) {
    PluginButtonCall call;
    // The plug-in library's own export comes first. In that case the call borrows the host's cache
    // and frees it on release.
    if (const platform::DynamicLibrary* plugin = GetPluginLibrary()) {
        if (const auto function = plugin->Function<LedgerwellButtonFunction>(function_name.c_str())) {
            call.host_ = this;
            call.function_ = function;
            return call;
        }
    }
    // Only when the plug-in lacks the function is the named library loaded. The call keeps that
    // library so the function pointer stays valid; without the export, the library unloads on
    // return.
    auto library = LoadPluginLibrary(library_name);
    if (!library) return call;
    if (const auto function = library->Function<LedgerwellButtonFunction>(function_name.c_str())) {
        call.library_ = std::move(library);
        call.function_ = function;
    }
    return call;
}

// The moved-from object ends with a null host and function, so its destructor frees nothing.
PluginButtonCall::PluginButtonCall(PluginButtonCall&& other) noexcept
    : host_(std::exchange(other.host_, nullptr)),
      library_(std::exchange(other.library_, std::nullopt)),
      function_(std::exchange(other.function_, nullptr)) {}

PluginButtonCall& PluginButtonCall::operator=(PluginButtonCall&& other) noexcept {
    if (this != &other) {
        // What this object held is released before it takes over, so a borrowed host cache is
        // freed and a library of its own is unloaded.
        Release();
        host_ = std::exchange(other.host_, nullptr);
        library_ = std::exchange(other.library_, std::nullopt);
        function_ = std::exchange(other.function_, nullptr);
    }
    return *this;
}

PluginButtonCall::~PluginButtonCall() { Release(); }

void PluginButtonCall::Release() {
    // A borrowed call drops the host's cached library, and the host's next call loads it again.
    if (host_) host_->FreePluginLibrary();
    host_ = nullptr;
    library_.reset();
    function_ = nullptr;
}

std::optional<std::string> PluginButtonCall::Call(std::string_view form, std::string_view record_id,
                                                  std::string_view record_text) {
    if (!function_) return std::nullopt;
    const char* result = function_(CText(form).get(), CText(record_id).get(), CText(record_text).get());
    std::optional<std::string> copy = CopyOf(result);
    // The library releases its text when it gets it back.
    if (result) function_(nullptr, nullptr, result);
    // Releasing after the call makes each found function usable once; a second Call returns no
    // value.
    Release();
    return copy;
}

void PluginButtonCall::CallWithoutDocument() {
    // The function runs with all three arguments null and, as with Call, the library is given up
    // afterwards.
    if (function_) function_(nullptr, nullptr, nullptr);
    Release();
}

}  // namespace mail
