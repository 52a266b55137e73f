// Shared libraries loaded at run time (an office's plug-in, a ribbon button's library), released with the object.
#pragma once

#include <optional>
#include <string>

namespace platform {

class DynamicLibrary {
public:
    // Loads the library at `path` with every symbol bound at once and kept local to it. The path must hold a
    // "/": a bare name would make the loader search its own folders, never the program folder. Empty when the
    // library cannot be loaded; `error` then gets the loader's reason.
    static std::optional<DynamicLibrary> Open(const std::string& path, std::string* error = nullptr);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    const std::string& path() const { return path_; }

    // The address of an exported symbol; null when the library does not export it.
    void* Symbol(const char* name) const;

    // The exported function `name` as a pointer of type F; null when it is missing.
    template <class F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }

private:
    DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void Close();

    void* handle_ = nullptr;
    std::string path_;
};

}  // namespace platform
