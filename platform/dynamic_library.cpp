/*
 * Wraps a dlopen handle in a move-only object that closes it once, either when destroyed or when
 * another library is moved into it.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

std::optional<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* error) {
    // A name without "/" is refused before dlopen, so the loader never searches its own folders:
    // "libx.so" fails here, while "./libx.so" is tried.
    if (path.find('/') == std::string::npos) {
        if (error) *error = path + ": a library is loaded by its path only";
        return std::nullopt;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? reason : path + ": cannot be loaded";
        }
        return std::nullopt;
    }
    return DynamicLibrary(handle, path);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { Close(); }

void DynamicLibrary::Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    // Clears any pending loader error first, so a dlerror call after this lookup reports only this
    // one.
    dlerror();
    return dlsym(handle_, name);
}

}  // namespace platform
