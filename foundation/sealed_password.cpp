// Sealed passwords in settings files.
#include "foundation/sealed_password.h"

#include "foundation/base64.h"
#include "foundation/file_cipher.h"

namespace foundation {

namespace {

// Marks a sealed text. An old clear value without it is returned as it stands.
constexpr std::string_view kPrefix = "{BF}";
// Cipher text must be a whole number of these blocks.
constexpr std::size_t kBlockSize = 8;

}  // namespace

std::string SealPassword(std::string_view password) {
    // An empty password stays empty; UnsealPassword also returns it unchanged.
    if (password.empty()) return {};
    return std::string(kPrefix) + Base64Encode(EncryptTextWithFileKey(password));
}

std::string UnsealPassword(std::string_view stored) {
    if (!stored.starts_with(kPrefix)) return std::string(stored);
    const std::string_view encoded = stored.substr(kPrefix.size());
    const std::string cipher = Base64Decode(encoded);
    // The decoder skips junk; only text that it gives back unchanged is ours.
    if (cipher.empty() || cipher.size() % kBlockSize != 0 || Base64Encode(cipher) != encoded) {
        return std::string(stored);
    }
    const std::string plain = DecryptBufferWithFileKey(cipher);
    const std::size_t nul = plain.find('\0');
    // A NUL is required, and it plus the bytes after it must fit in one block. Bytes "abc" and
    // five NULs give "abc".
    if (nul == std::string::npos || plain.size() - nul > kBlockSize) return std::string(stored);
    for (std::size_t i = nul; i < plain.size(); ++i) {
        if (plain[i] != '\0') return std::string(stored);
    }
    return plain.substr(0, nul);
}

}  // namespace foundation
