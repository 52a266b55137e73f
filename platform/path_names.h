// Paths of the system's formats ("temp\\src%d.htm", "Config\\%s.txt") meet the file system here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path with every backslash turned into "/"; texts that callers store keep their backslashes.
std::string ToPlatformPath(std::string_view path);

}  // namespace platform
