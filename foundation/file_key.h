// The key of the enciphered settings files ("email.dat", "security.dat"): the setting "filekey" of the
// per-user settings folder (16 hex digits, mode 0600), or the fixed default when that file is missing.
#pragma once

#include <array>
#include <string>

namespace foundation {

using FileKey = std::array<unsigned char, 8>;

// The default for computers without a key file. Never change it: files enciphered under it must stay readable.
FileKey DefaultFileKey();

// The key in use: the one the last LoadFileKeySetting found, else the default.
const FileKey& CurrentFileKey();

// Reads the setting at program start. Returns an empty text when the key is ready (from the file, or the
// default when there is none), or the message that ends start-up: the file is malformed, unreadable, or
// open to its group or others. The key in use is then left as it was.
std::string LoadFileKeySetting();

// The name of the setting's file in the settings folder.
inline constexpr char kFileKeySettingName[] = "filekey";

}  // namespace foundation
