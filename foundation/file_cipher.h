// Enciphering settings files with the file key: Blowfish ECB, zero padding to whole 8-byte blocks,
// no header. Nothing detects tampering or a wrong key: readers must treat unparseable content as no settings.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// The text, its NUL terminator and zero padding to a multiple of 8, enciphered: the bytes to write.
std::string EncryptTextWithFileKey(std::string_view text);

// The bytes, zero-padded to a multiple of 8, enciphered.
std::string EncryptBufferWithFileKey(std::string_view bytes);

// Deciphers whole blocks (a cut last block is padded with zero bytes first).
std::string DecryptBufferWithFileKey(std::string_view bytes);

}  // namespace foundation
