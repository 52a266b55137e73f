/*
 * Encrypts and decrypts with Blowfish under the program's file key, and reads a whole encrypted
 * file under a shared lock. The key context is rebuilt from the current file key on every call.
 * ReadEncryptedFile opens, locks, checks the size against the limit, reads, unlocks and only then
 * decrypts, and its status reports which step failed.
 */
#include "foundation/file_cipher.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>

#include "foundation/blowfish.h"
#include "foundation/file_key.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"

namespace foundation {
namespace {

BlowfishContext FileKeyContext() {
    const FileKey& key = CurrentFileKey();
    BlowfishContext context;
    BlowfishSetKey(context, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
    return context;
}

}  // namespace

std::string EncryptTextWithFileKey(std::string_view text) {
    std::string plain(text);
    // The NUL is encrypted together with the text, so decrypting gives back a terminated string.
    plain.push_back('\0');
    return EncryptBufferWithFileKey(plain);
}

std::string EncryptBufferWithFileKey(std::string_view bytes) {
    return BlowfishEncryptBuffer(FileKeyContext(), bytes);
}

std::string DecryptBufferWithFileKey(std::string_view bytes) {
    return BlowfishDecryptBuffer(FileKeyContext(), bytes);
}

EncryptedFile ReadEncryptedFile(std::string_view path, std::size_t limit) {
    EncryptedFile result;
    platform::FileStatus status;
    platform::FileHandle file = platform::FileHandle::Open(path, O_RDONLY, status);
    if (!status) {
        // ENOENT separates a missing file from other open failures.
        result.status = status.error_number == ENOENT ? EncryptedFileStatus::Missing : EncryptedFileStatus::Unreadable;
        result.failure = status;
        return result;
    }
    if (platform::LockWholeFile(&file, platform::LockKind::Shared, &status) != 0) {
        result.status = platform::IsLockBusy(status) ? EncryptedFileStatus::Busy : EncryptedFileStatus::Unreadable;
        result.failure = status;
        return result;
    }
    std::int64_t size = 0;
    status = file.Size(size);
    // The size is rounded up to whole 8-byte Blowfish blocks. For example, a 13-byte file counts
    // as 16 bytes, so with a limit of 15 it is too large. If Size failed, this test is skipped and
    // the file is reported as unreadable below.
    if (status && (static_cast<std::uint64_t>(size) + 7) / 8 * 8 > limit) {
        platform::UnlockWholeFile(&file);
        result.status = EncryptedFileStatus::TooLarge;
        return result;
    }
    std::string bytes;
    if (status) {
        // Never more than the limit, even when the file grows while we read.
        bytes.resize(limit);
        std::size_t total = 0;
        while (status && total < limit) {
            std::size_t got = 0;
            status = file.Read(bytes.data() + total, limit - total, got);
            if (got == 0) break;
            total += got;
        }
        bytes.resize(total);
    }
    // The lock is released before decryption and on every path after it was taken, including a
    // read failure.
    platform::UnlockWholeFile(&file);
    if (!status) {
        result.status = EncryptedFileStatus::Unreadable;
        result.failure = status;
        return result;
    }
    result.length = bytes.size();
    result.bytes = DecryptBufferWithFileKey(bytes);
    if (result.bytes.size() > limit) {  // a cut last block grew past the limit
        result.bytes.clear();
        result.status = EncryptedFileStatus::TooLarge;
        return result;
    }
    result.status = EncryptedFileStatus::Read;
    return result;
}

}  // namespace foundation
