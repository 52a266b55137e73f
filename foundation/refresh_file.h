// "refresh.txt": Fetchley lists the addresses of users told of a new record; each user's Quillet takes
// its own address out and refreshes its form trees. Lines are matched whole, ignoring ASCII case.
#pragma once

#include <string_view>

namespace foundation {

inline constexpr std::string_view kRefreshFileName = "refresh.txt";

// Removes every line that is the address, with its line end, keeping every other byte. True when one was
// there; false for an empty address, a missing file, or a file whose lock cannot be had (left as it was).
bool TakeRefreshRequest(std::string_view address);

// Adds the address and CR LF unless a line already holds it, creating the file when missing. False, with
// nothing written, for an empty address or one holding CR or LF; false and "Could not open refresh.txt"
// on the message sink when the file cannot be opened or locked.
bool AppendRefreshAddress(std::string_view address);

}  // namespace foundation
