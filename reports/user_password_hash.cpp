/*
 * Creates and checks stored password values. HashUserPassword draws a random salt, runs
 * PBKDF2-HMAC-SHA256 over the password with it, and joins prefix, count, salt and hash.
 * CheckUserPassword parses a stored value with ParseHash, derives again with its salt and count,
 * and compares the results in constant time. A stored value that does not parse is compared as
 * clear text.
 */
#include "reports/user_password_hash.h"

#include <array>
#include <charconv>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "foundation/base64.h"

namespace reports {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Counts above this are no hash of ours; a damaged count must not stall a login for hours.
constexpr unsigned kMaxIterations = 10000000;

// A 16-byte salt encodes to 24 characters ending in "==" and keeps 22; a 32-byte hash encodes to
// 44 ending in "=" and keeps 43.
std::string UnpaddedBase64(std::string_view bytes) {
    std::string text = foundation::Base64Encode(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

// The bytes of an unpadded base64 text of exactly `size` bytes; none for any other text.
std::optional<std::string> DecodeExact(std::string_view text, std::size_t size) {
    std::string bytes = foundation::Base64Decode(text);
    // Re-encoding refuses any text that is not exactly the unpadded encoding of its bytes, such as
    // one with "=" padding, so each value has one spelling.
    if (bytes.size() != size || UnpaddedBase64(bytes) != text) return std::nullopt;
    return bytes;
}

struct ParsedHash {
    unsigned iterations = 0;
    std::string salt;
    std::string hash;
};

std::optional<ParsedHash> ParseHash(std::string_view stored) {
    if (!stored.starts_with(kPasswordHashPrefix)) return std::nullopt;
    std::string_view rest = stored.substr(kPasswordHashPrefix.size());
    const std::size_t count_end = rest.find('$');
    // At most nine digits, so the count cannot overflow the unsigned parse; "$s1$600000$" gives
    // count_end 6.
    if (count_end == std::string_view::npos || count_end == 0 || count_end > 9) return std::nullopt;
    ParsedHash parsed;
    // The digits must fill the whole field: "12a" leaves end short of it, a sign makes the parse
    // fail, and zero is refused.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + count_end, parsed.iterations);
    if (error != std::errc() || end != rest.data() + count_end || parsed.iterations == 0 ||
        parsed.iterations > kMaxIterations) {
        return std::nullopt;
    }
    rest.remove_prefix(count_end + 1);
    const std::size_t salt_end = rest.find('$');
    if (salt_end == std::string_view::npos) return std::nullopt;
    auto salt = DecodeExact(rest.substr(0, salt_end), kSaltBytes);
    // The hash runs to the end of the value, so any further "$" in it fails the round-trip check.
    auto hash = DecodeExact(rest.substr(salt_end + 1), kHashBytes);
    if (!salt || !hash) return std::nullopt;
    parsed.salt = std::move(*salt);
    parsed.hash = std::move(*hash);
    return parsed;
}

std::optional<std::string> Derive(std::string_view password, std::string_view salt, unsigned iterations) {
    std::string key(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        return std::nullopt;
    }
    return key;
}

bool EqualInConstantTime(std::string_view a, std::string_view b) {
    // Lengths are compared first because CRYPTO_memcmp compares a fixed count of bytes; only the
    // contents are compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::optional<std::string> HashUserPassword(std::string_view password) {
    if (password.empty()) return std::nullopt;
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    const std::string_view salt_bytes(reinterpret_cast<const char*>(salt.data()), salt.size());
    auto hash = Derive(password, salt_bytes, kPasswordHashIterations);
    if (!hash) return std::nullopt;
    return std::string(kPasswordHashPrefix) + std::to_string(kPasswordHashIterations) + "$" +
           UnpaddedBase64(salt_bytes) + "$" + UnpaddedBase64(*hash);
}

bool IsPasswordHash(std::string_view stored) { return ParseHash(stored).has_value(); }

PasswordCheck CheckUserPassword(std::string_view stored, std::string_view typed) {
    if (stored.empty()) return PasswordCheck::Empty;
    if (typed.empty()) return PasswordCheck::NoMatch;
    if (const auto parsed = ParseHash(stored)) {
        const auto hash = Derive(typed, parsed->salt, parsed->iterations);
        return hash && EqualInConstantTime(*hash, parsed->hash) ? PasswordCheck::Match : PasswordCheck::NoMatch;
    }
    // Any stored value not of the hash form lands here, including one with the prefix but a
    // damaged count or salt.
    return EqualInConstantTime(stored, typed) ? PasswordCheck::LegacyMatch : PasswordCheck::NoMatch;
}

}  // namespace reports
