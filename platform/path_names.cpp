#include "platform/path_names.h"

namespace platform {

std::string ToPlatformPath(std::string_view path) {
    std::string mapped(path);
    for (char& c : mapped) {
        if (c == '\\') c = '/';
    }
    return mapped;
}

}  // namespace platform
