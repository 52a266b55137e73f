// Clearing old working files out of the folder "temp" once a day.
#pragma once

#include <cstdint>

namespace fetchley {

// Working files older than this are deleted: five days.
inline constexpr std::int64_t kTempFileLifetimeSeconds = 432000;

// Deletes every entry of "temp" that is not a folder and was last modified more than five days before the
// clock's now. A link is judged by its own time and removed itself, never followed; folders and what they
// hold stay. Entries that cannot be deleted are left.
void PurgeTempFolder();

}  // namespace fetchley
