// Enciphering settings files with the file key: Blowfish ECB, zero padding to whole 8-byte blocks,
// no header. Nothing detects tampering or a wrong key: readers must treat unparseable content as no settings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_status.h"

namespace foundation {

// The text, its NUL terminator and zero padding to a multiple of 8, enciphered: the bytes to write.
std::string EncryptTextWithFileKey(std::string_view text);

// The bytes, zero-padded to a multiple of 8, enciphered.
std::string EncryptBufferWithFileKey(std::string_view bytes);

// Deciphers whole blocks (a cut last block is padded with zero bytes first).
std::string DecryptBufferWithFileKey(std::string_view bytes);

enum class EncryptedFileStatus {
    Read,        // `bytes` holds the deciphered content with its zero padding
    Missing,     // no such file: the reader uses its defaults
    Busy,        // another program kept its lock through every attempt
    Unreadable,  // it exists but could not be opened or read (see `failure`)
    TooLarge,    // its length rounded up to whole blocks is above the limit
};

struct EncryptedFile {
    EncryptedFileStatus status = EncryptedFileStatus::Missing;
    std::string bytes;
    std::size_t length = 0;  // the file's own length when read, before padding to whole blocks
    platform::FileStatus failure;
    bool ok() const { return status == EncryptedFileStatus::Read; }
    explicit operator bool() const { return ok(); }
};

// Reads an enciphered file whole under a shared lock and deciphers it with the file key. A file whose
// length rounded up to a multiple of 8 is above `limit` bytes is not read.
EncryptedFile ReadEncryptedFile(std::string_view path, std::size_t limit);

}  // namespace foundation
