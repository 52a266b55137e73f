/*
 * Holds the key used for the enciphered settings files. LoadFileKeySetting reads the per-user
 * setting file, refuses it when its group or others hold any permission bit, parses 16 hex digits
 * into 8 bytes and stores them in a file-scope optional. CurrentFileKey hands out the stored key,
 * or the fixed default while none is stored. A missing setting file clears the stored key, while
 * an unreadable or refused file returns a message and leaves the earlier key in place.
 */
#include "foundation/file_key.h"

#include <optional>
#include <string_view>

#include "platform/user_settings.h"

namespace foundation {
namespace {

// Empty until a setting file has parsed; a missing setting file empties it again.
std::optional<FileKey> loaded_key;

// -1 marks a character that is not a hex digit, which makes ParseFileKey reject the whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 16 hex digits, blanks and line ends around them allowed (a file written by `echo` ends in LF).
std::optional<FileKey> ParseFileKey(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // After trimming, exactly two characters per key byte are required, so 15 or 17 digits are
    // refused before any digit is checked.
    if (text.size() != 16) return std::nullopt;
    FileKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit of each pair is the high half: "7f" gives 7*16+15 = 127.
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return key;
}

}  // namespace

FileKey DefaultFileKey() {
    return {0x6F, 0x27, 0xB3, 0x64, 0x8F, 0x32, 0xB3, 0xBE};
}

const FileKey& CurrentFileKey() {
    // Built once, on the first call, and returned by reference, so callers may keep the reference.
    static const FileKey default_key = DefaultFileKey();
    return loaded_key ? *loaded_key : default_key;
}

std::string LoadFileKeySetting() {
    const auto file = platform::ReadUserSettingFile(kFileKeySettingName, 4096);
    const std::string name = file.path.string();
    switch (file.status) {
    case platform::UserSettingFile::Status::Missing:
        loaded_key.reset();
        return {};
    case platform::UserSettingFile::Status::Failed:
        return "The file key setting \"" + name + "\" cannot be read (" + file.error +
               "). It must hold 16 hexadecimal digits and have mode 0600.";
    case platform::UserSettingFile::Status::Read:
        break;
    }
    // 077 masks the group and other permission bits; a mode such as 0640 returns the message
    // before the content is parsed, and the stored key stays as it was.
    if ((file.mode & 077) != 0)
        return "The file key setting \"" + name +
               "\" may be read or changed by other users. Set its mode to 0600 (chmod 600).";
    const auto key = ParseFileKey(file.bytes);
    if (!key)
        return "The file key setting \"" + name +
               "\" is malformed. It must hold 16 hexadecimal digits and have mode 0600.";
    loaded_key = *key;
    return {};
}

}  // namespace foundation
