// The one wildcard matcher for file names, with the Windows meaning that stored patterns were written for.
#pragma once

#include <string_view>

namespace platform {

// "*" any run of characters, "?" exactly one; ASCII letter case ignored. A pattern ending in ".*" also
// matches names without that point, so "*.*" matches every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace platform
