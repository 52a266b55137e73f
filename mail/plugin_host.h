// Calls into an office's own plug-in library ("main.so" in the program folder) at start-up, around record
// documents, at the intake of received forms and for ribbon buttons; loads and frees it as each hook asks.
// The exports and their types are in package/plugin/ledgerwell_plugin.h.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "package/plugin/ledgerwell_plugin.h"
#include "platform/dynamic_library.h"

namespace mail {

// The application's plug-in base name.
inline constexpr char kPluginBaseName[] = "main";

// Results of OnInternetFormReceived2.
inline constexpr int kPluginHandledSubmission = 1;         // the plug-in took it: nothing is stored
inline constexpr int kPluginHandledSubmissionNoMail = 3;   // the same, and no mails are sent

// The file name of a library name: "main" gives "main.so"; a name ending in ".so" stays; a name holding ".dll"
// (ASCII case ignored) has its last ".dll" replaced ("tools.DLL" gives "tools.so"); any other gets ".so".
std::string PluginLibraryFileName(std::string_view name);

// What a Start hook (or OnInternetFormReceived1) returned: the library's own pointer, to be handed unchanged to
// the matching Complete hook (or OnInternetFormReceived2). Only the host reads it.
class PluginToken {
public:
    PluginToken() = default;
    bool empty() const { return pointer_ == nullptr; }

private:
    friend class PluginHost;
    explicit PluginToken(const char* pointer) : pointer_(pointer) {}
    const char* pointer_ = nullptr;
};

struct PluginStartResult {
    std::optional<std::string> text;  // a copy of the replacement text; empty when the hook gave none
    PluginToken token;
};

struct PluginHostSettings {
    // Relative library names are found here; empty: the current directory when the host is made.
    std::filesystem::path program_folder;
    // Prints a received PayPal notice when no plug-in can be loaded; empty: PrintPayPalNotice (the default
    // printer).
    std::function<void(std::string_view received_text)> print_paypal_notice;
    // True when the company has switched printing of received PayPal notices off; empty: the do-not-print flag
    // of "company.txt" in the current directory, read at each notice.
    std::function<bool()> paypal_printing_off;
};

class PluginButtonCall;

// One per program: it holds the cached plug-in module. All calls come from one thread.
class PluginHost {
public:
    explicit PluginHost(PluginHostSettings settings = {});
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // The library of that name (see PluginLibraryFileName), by its absolute path: a relative name is taken in the
    // program folder, an absolute one as written. Empty when it is missing or cannot be loaded.
    std::optional<platform::DynamicLibrary> LoadPluginLibrary(std::string_view name) const;
    // The cached plug-in, loading it into the cache when the cache is empty; null when it cannot be loaded.
    const platform::DynamicLibrary* GetPluginLibrary();
    void FreePluginLibrary();
    bool HasCachedPluginLibrary() const { return cached_.has_value(); }

    // "OnPreInit", "OnFrameInit" or "OnPostInit" of a plug-in loaded for this call alone; true when the library
    // or the function is missing.
    bool CallPluginExport(const char* name);

    // Record documents. A Start hook leaves the plug-in cached; its Complete hook frees it.
    PluginStartResult OnNewDocumentStart(std::string_view form, std::string_view record_id);
    void OnNewDocumentComplete(std::string_view form, std::string_view record_id, PluginToken start);
    PluginStartResult OnOpenDocumentStart(std::string_view form, std::string_view record_id,
                                          std::string_view record_text);
    void OnOpenDocumentComplete(std::string_view form, std::string_view record_id, std::string_view record_text,
                                PluginToken start);
    PluginStartResult OnFileSaveNewFormStart(std::string_view form, std::string_view record_id,
                                             std::string_view record_text);
    void OnFileSaveNewFormComplete(std::string_view form, std::string_view record_id, std::string_view record_text,
                                   PluginToken start);
    PluginStartResult OnFileSaveExistingFormStart(std::string_view form, std::string_view record_id,
                                                  std::string_view record_text);
    void OnFileSaveExistingFormComplete(std::string_view form, std::string_view record_id,
                                        std::string_view record_text, PluginToken start);
    // Only for a document with a record id; frees the plug-in.
    void OnCloseDocument(std::string_view form, std::string_view record_id);

    // The intake. Received1 leaves the plug-in cached; when it cannot be loaded, a received PayPal notice is
    // printed (unless printing is switched off). The others free it.
    PluginStartResult CallOnInternetFormReceived1(std::string_view form, std::string_view record_text,
                                                  std::string_view received_text);
    int CallOnInternetFormReceived2(std::string_view form, std::string_view record_text, PluginToken received1);
    int CallOnInternetFormReceivedSaveComplete(std::string_view form, std::string_view record_id,
                                               std::string_view record_text);
    void CallOnInvalidForm(std::string_view received_text);

    // A ribbon button's function: looked up in the plug-in first (loading it into the cache), else in the
    // button's own library. Empty when neither has it; the button's library is then freed at once and the
    // plug-in stays cached.
    PluginButtonCall FindButtonFunction(std::string_view library_name, const std::string& function_name);

private:
    friend class PluginButtonCall;
    PluginStartResult CallStart(const char* export_name, std::string_view form, std::string_view record_id,
                                std::string_view record_text);
    void CallComplete(const char* export_name, std::string_view form, std::string_view record_id,
                      std::string_view record_text, PluginToken start);

    PluginHostSettings settings_;
    std::optional<platform::DynamicLibrary> cached_;
};

// A button function found by PluginHost::FindButtonFunction. Whatever happens, the library that provided it is
// freed when this object ends (the host's cache is emptied when that was the plug-in).
class PluginButtonCall {
public:
    PluginButtonCall() = default;
    PluginButtonCall(PluginButtonCall&& other) noexcept;
    PluginButtonCall& operator=(PluginButtonCall&& other) noexcept;
    PluginButtonCall(const PluginButtonCall&) = delete;
    PluginButtonCall& operator=(const PluginButtonCall&) = delete;
    ~PluginButtonCall();

    explicit operator bool() const { return function_ != nullptr; }

    // Each call frees the library afterwards, so a found function is called once.
    // With a record document: a copy of the replacement text, after the function got it back with two nulls.
    std::optional<std::string> Call(std::string_view form, std::string_view record_id, std::string_view record_text);
    // Without a record document: three nulls; the result is ignored.
    void CallWithoutDocument();

private:
    friend class PluginHost;
    void Release();

    PluginHost* host_ = nullptr;                       // set when the function is the cached plug-in's
    std::optional<platform::DynamicLibrary> library_;  // the button's own library otherwise
    LedgerwellButtonFunction function_ = nullptr;
};

}  // namespace mail
