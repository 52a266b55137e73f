#include "foundation/file_cipher.h"

#include "foundation/blowfish.h"
#include "foundation/file_key.h"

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
    plain.push_back('\0');
    return EncryptBufferWithFileKey(plain);
}

std::string EncryptBufferWithFileKey(std::string_view bytes) {
    return BlowfishEncryptBuffer(FileKeyContext(), bytes);
}

std::string DecryptBufferWithFileKey(std::string_view bytes) {
    return BlowfishDecryptBuffer(FileKeyContext(), bytes);
}

}  // namespace foundation
