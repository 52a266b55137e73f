// A plug-in for the tests of the plug-in host. Compile definitions choose its exports; it logs its load, its
// unload and every call with its arguments to "plugin.log" beside its own file.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "package/plugin/ledgerwell_plugin.h"

namespace {

// dladdr finds the shared object that holds OwnPath's own address, which gives this library's file
// rather than the main program's; it returns "unknown" when the lookup fails.
std::string OwnPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || !info.dli_fname) return "unknown";
    return info.dli_fname;
}

// CR and LF are written as backslash-r and backslash-n so each log entry stays on one line, and a
// null pointer shows as "(null)", apart from an empty text.
std::string Shown(const char* text) {
    if (!text) return "(null)";
    std::string shown;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r') shown += "\\r";
        else if (*c == '\n') shown += "\\n";
        else shown += *c;
    }
    return shown;
}

// Only some compile definitions use it, hence maybe_unused; the logged address lets a test check
// that the pointer one hook returned is the one the host passes to a later hook.
[[maybe_unused]] std::string Pointer(const void* pointer) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

// The log sits in the library's folder and is opened in append mode and closed for each entry, so
// load, calls and unload all land in order; each entry starts with the library's file name, which
// tells apart plug-ins that share a folder.
void Log(const std::string& entry) {
    const std::string path = OwnPath();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (std::FILE* log = std::fopen((folder + "/plugin.log").c_str(), "a")) {
        std::fprintf(log, "%s %s\n", name.c_str(), entry.c_str());
        std::fclose(log);
    }
}

// The loader runs these when the library is loaded and unloaded, so the log shows when the host
// loads it and frees it.
__attribute__((constructor)) void Loaded() { Log("load"); }
__attribute__((destructor)) void Unloaded() { Log("unload"); }

}  // namespace

extern "C" {

#ifdef PLUGIN_RECEIVED1
__attribute__((visibility("default"))) const char* OnInternetFormReceived1(const char* form, const char* text) {
    // Static storage keeps the returned text valid after the call; its address goes into the log,
    // to be compared with the pointer OnInternetFormReceived2 is given.
    static const char replaced[] = "REPLACED";
    Log("OnInternetFormReceived1(" + Shown(form) + "|" + Shown(text) + ") -> " + Pointer(replaced));
    return replaced;
}
#endif

#ifdef PLUGIN_RECEIVED2
__attribute__((visibility("default"))) int OnInternetFormReceived2(const char* form, const char* text,
                                                                   const char* received1) {
    Log("OnInternetFormReceived2(" + Shown(form) + "|" + Shown(text) + "|" + Pointer(received1) + ")");
    return 3;
}
#endif

#ifdef PLUGIN_INTAKE_PASS
// The intake's hooks, answering as the files "received1.txt" (a replacement text) and "received2.txt" (a
// number) beside the library say; without them no replacement and 0.
std::string AnswerFile(const char* name, bool& found) {
    const std::string path = OwnPath();
    const std::size_t slash = path.rfind('/');
    const std::string file = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
    std::string content;
    found = false;
    // An existing but empty file still sets found, so an empty received1.txt gives an empty
    // replacement rather than null.
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        found = true;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) content.append(buffer, n);
        std::fclose(in);
    }
    return content;
}

__attribute__((visibility("default"))) const char* OnInternetFormReceived1(const char* form, const char* text) {
    // Static, so c_str() stays valid after return until the next call overwrites it.
    static std::string replacement;
    bool found = false;
    replacement = AnswerFile("received1.txt", found);
    Log("OnInternetFormReceived1(" + Shown(form) + "|" + Shown(text) + ")");
    return found ? replacement.c_str() : nullptr;
}

__attribute__((visibility("default"))) int OnInternetFormReceived2(const char* form, const char* text,
                                                                   const char* received1) {
    bool found = false;
    std::string answer = AnswerFile("received2.txt", found);
    Log("OnInternetFormReceived2(" + Shown(form) + "|" + Shown(text) + "|" + (received1 ? "text" : "null") + ")");
    // atoi gives 0 for text that does not start with a number.
    return found ? std::atoi(answer.c_str()) : 0;
}

__attribute__((visibility("default"))) int OnInternetFormReceivedSaveComplete(const char* form, const char* id,
                                                                              const char* text) {
    Log("OnInternetFormReceivedSaveComplete(" + Shown(form) + "|" + Shown(id) + "|" + Shown(text) + ")");
    return 0;
}

__attribute__((visibility("default"))) void OnInvalidForm(const char* text) {
    Log("OnInvalidForm(" + Shown(text) + ")");
}
#endif

#ifdef PLUGIN_DOCUMENTS
__attribute__((visibility("default"))) int OnPreInit() {
    Log("OnPreInit()");
    return 0;
}

__attribute__((visibility("default"))) const char* OnOpenDocumentStart(const char* form, const char* id,
                                                                       const char* text) {
    static const char replacement[] = "X";
    Log("OnOpenDocumentStart(" + Shown(form) + "|" + Shown(id) + "|" + Shown(text) + ") -> " +
        Pointer(replacement));
    return replacement;
}

__attribute__((visibility("default"))) void OnOpenDocumentComplete(const char* form, const char* id,
                                                                   const char* text, const char* start) {
    Log("OnOpenDocumentComplete(" + Shown(form) + "|" + Shown(id) + "|" + Shown(text) + "|" + Pointer(start) +
        ")");
}
#endif

#ifdef PLUGIN_BUTTON
// Returns a text of its own, which it frees when the program hands it back.
__attribute__((visibility("default"))) const char* Stamp(const char* form, const char* id, const char* text) {
    Log("Stamp(" + Shown(form) + "|" + Shown(id) + "|" + Shown(text) + ")");
    // Null form and id together mark the host handing back a text from an earlier call, which is
    // freed here; any other call returns a new strdup copy that the host is to hand back.
    if (!form && !id) {
        if (text) std::free(const_cast<char*>(text));
        return nullptr;
    }
    return strdup("Y");
}
#endif

}  // extern "C"
