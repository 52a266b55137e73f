/*
 * Two byte-by-byte rewrites of a text: backslashes become slashes for paths, and separators and
 * control bytes become underscores for a single file name.
 */
#include "platform/path_names.h"

namespace platform {

std::string ToPlatformPath(std::string_view path) {
    std::string mapped(path);
    for (char& c : mapped) {
        if (c == '\\') c = '/';
    }
    return mapped;
}

std::string MakeSafeFileName(std::string_view value) {
    std::string name(value);
    for (char& c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
    }
    return name;
}

}  // namespace platform
