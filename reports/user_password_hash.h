// User passwords as the user file stores them: a salted PBKDF2-HMAC-SHA256 hash,
// "$s1$<iterations>$<salt>$<hash>" with the 16-byte salt and 32-byte hash in unpadded base64. Any other
// stored value is an old clear password, which a login accepts once and replaces by its hash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reports {

inline constexpr std::string_view kPasswordHashPrefix = "$s1$";
inline constexpr unsigned kPasswordHashIterations = 600000;

// The stored form of a new password under a fresh random salt; none when the password is empty or the
// random source failed.
std::optional<std::string> HashUserPassword(std::string_view password);

enum class PasswordCheck {
    Empty,        // nothing stored: the user must set a password
    Match,        // the typed password is the stored hash's
    LegacyMatch,  // the typed password equals an old clear password: store its hash now
    NoMatch,
};

// Compares the typed password with the stored value (the record's password bytes up to their first NUL),
// exactly and in constant time. An empty typed password never matches.
PasswordCheck CheckUserPassword(std::string_view stored, std::string_view typed);

// Whether the stored value is a hash of the form above (else it is an old clear password).
bool IsPasswordHash(std::string_view stored);

}  // namespace reports
