// Password hashes: the stored form, re-derived by OpenSSL's command line, and the old clear passwords.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/base64.h"
#include "platform/process.h"
#include "reports/user_password_hash.h"

namespace {

using reports::CheckUserPassword;
using reports::PasswordCheck;

// Writes each byte as two uppercase hex digits with the separator between bytes, so bytes 0x0A,
// 0xFF with ":" give "0A:FF"; the empty separator feeds openssl's hexsalt option and ":" matches
// the form openssl kdf prints.
std::string Hex(const std::string& bytes, const char* separator) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        if (!hex.empty()) hex += separator;
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST(UserPasswordHashTest, StoredFormIsReDerivedByOpenssl) {
    const auto stored = reports::HashUserPassword("pw1");
    ASSERT_TRUE(stored);
    std::smatch parts;
    // The stored form is the fixed prefix, 22 base64 characters of salt and 43 of hash, which
    // decode to 16 and 32 bytes.
    ASSERT_TRUE(std::regex_match(*stored, parts, std::regex(R"(\$s1\$600000\$([A-Za-z0-9+/]{22})\$([A-Za-z0-9+/]{43}))")))
        << *stored;
    const std::string salt = foundation::Base64Decode(parts[1].str());
    const std::string hash = foundation::Base64Decode(parts[2].str());
    ASSERT_EQ(salt.size(), 16u);
    ASSERT_EQ(hash.size(), 32u);

    std::string output;
    // openssl derives PBKDF2 over SHA-256 with 600000 iterations and a 32-byte key from pw1 and
    // the decoded salt; matching the decoded hash shows the stored form is that derivation.
    const auto result = platform::RunProcessCapture({"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256",
                                                     "-kdfopt", "pass:pw1", "-kdfopt", "hexsalt:" + Hex(salt, ""),
                                                     "-kdfopt", "iter:600000", "PBKDF2"},
                                                    output, true);
    ASSERT_TRUE(result.Started());
    ASSERT_EQ(result.exit_status, 0) << output;
    // Only the first line of the output is compared, cut at the first CR or LF.
    EXPECT_EQ(output.substr(0, output.find_first_of("\r\n")), Hex(hash, ":"));

    EXPECT_TRUE(reports::IsPasswordHash(*stored));
    EXPECT_EQ(CheckUserPassword(*stored, "pw1"), PasswordCheck::Match);
}

TEST(UserPasswordHashTest, SaltsDiffer) {
    const auto first = reports::HashUserPassword("same");
    const auto second = reports::HashUserPassword("same");
    ASSERT_TRUE(first && second);
    // Each hash draws its own salt, so the same password gives two different strings, and an empty
    // password gives no hash at all.
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(reports::HashUserPassword(""));
}

TEST(UserPasswordHashTest, ChecksCompareExactly) {
    // A fixed hash of "pw1" under 1000 iterations: checks use the stored count.
    const std::string stored_1000 = "$s1$1000$ABEiM0RVZneImaq7zN3u/w$f9aXt1eLZOExbMx7xfjzy0OyOz9e5q6G2ixoF+UnFqI";
    const std::string forty(40, 'L');
    // An empty stored area is Empty whatever is typed; anything that is not a well-formed hash is
    // compared as clear text, byte for byte, so a damaged hash is matched only by typing the whole
    // string.
    const struct {
        std::string stored;
        std::string typed;
        PasswordCheck expected;
    } cases[] = {
        {stored_1000, "pw1", PasswordCheck::Match},
        {stored_1000, "PW1", PasswordCheck::NoMatch},
        {stored_1000, "", PasswordCheck::NoMatch},
        {stored_1000, "pw2", PasswordCheck::NoMatch},
        {"", "", PasswordCheck::Empty},
        {"", "x", PasswordCheck::Empty},
        {"Secret", "Secret", PasswordCheck::LegacyMatch},
        {"Secret", "secret", PasswordCheck::NoMatch},
        {"Secret", "Secret2", PasswordCheck::NoMatch},
        {"Secret", "", PasswordCheck::NoMatch},
        {forty, forty, PasswordCheck::LegacyMatch},
        // Not a hash of ours (a damaged count, a short salt): an old clear password, typed exactly or not at all.
        {"$s1$0$ABEiM0RVZneImaq7zN3u/w$f9aXt1eLZOExbMx7xfjzy0OyOz9e5q6G2ixoF+UnFqI", "pw1", PasswordCheck::NoMatch},
        {"$s1$1000$ABEi$x", "$s1$1000$ABEi$x", PasswordCheck::LegacyMatch},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckUserPassword(c.stored, c.typed), c.expected) << c.stored << " / " << c.typed;
    }
}

}  // namespace
