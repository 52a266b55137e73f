// Replacing a file by a rename: the new content goes to a new file in the same folder, which then takes the
// old one's name. A reader holds either the old file or the new one, whole, and never waits for the writer.
#pragma once

#include <string_view>
#include <sys/types.h>

#include "platform/file_status.h"

namespace foundation {

// Writes `bytes` to a new file beside `path` (created with `mode`, and set to it), flushes it to the disk and
// renames it over `path`. False when any step fails; `path` is then as it was and the new file is gone.
bool ReplaceFileWhole(std::string_view path, std::string_view bytes, mode_t mode,
                      platform::FileStatus* failure = nullptr);

}  // namespace foundation
