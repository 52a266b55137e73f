// A plug-in for the tests of the plug-in host. Compile definitions choose its exports; it logs its load, its
// unload and every call with its arguments to "plugin.log" beside its own file.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "package/plugin/ledgerwell_plugin.h"

namespace {

std::string OwnPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || !info.dli_fname) return "unknown";
    return info.dli_fname;
}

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

[[maybe_unused]] std::string Pointer(const void* pointer) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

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

__attribute__((constructor)) void Loaded() { Log("load"); }
__attribute__((destructor)) void Unloaded() { Log("unload"); }

}  // namespace

extern "C" {

#ifdef PLUGIN_RECEIVED1
__attribute__((visibility("default"))) const char* OnInternetFormReceived1(const char* form, const char* text) {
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
    if (!form && !id) {
        if (text) std::free(const_cast<char*>(text));
        return nullptr;
    }
    return strdup("Y");
}
#endif

}  // extern "C"
