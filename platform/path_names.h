// Paths of the system's formats ("temp\\src%d.htm", "Config\\%s.txt") meet the file system here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path with every backslash turned into "/"; texts that callers store keep their backslashes.
std::string ToPlatformPath(std::string_view path);

// A value from outside (a visitor's field, a mail) made fit to be one file name inside a folder: "/", "\\" and
// bytes below 32 become "_", everything else stays. An empty value stays empty.
std::string MakeSafeFileName(std::string_view value);

}  // namespace platform
