// Blowfish against the published vectors, and the file cipher against the OpenSSL command line.
#include "foundation/blowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "foundation/file_cipher.h"
#include "foundation/file_key.h"
#include "platform/process.h"
#include "tests/foundation/file_key_env.h"
#include "tests/support/openssl_blowfish.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace foundation;

// Reads two hex digits per byte; an odd trailing digit is dropped because i + 1 must stay inside
// the string.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Upper-case digits, high nibble first, matching the spelling of the expected ciphers below.
std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// The first byte is the most significant. For example, bytes 01 23 45 67 give 0x01234567.
std::uint32_t BigEndianWord(const std::string& bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) word = (word << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return word;
}

// Published vectors (key, plain, cipher), each block loaded as two big-endian words.
TEST(BlowfishTest, PublishedVectors) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},  // keys of other lengths
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
    };
    // Each vector is encrypted and checked against its cipher. It is then decrypted in place and
    // must give back the plain block.
    for (const auto& v : vectors) {
        BlowfishContext context;
        BlowfishSetKey(context, FromHex(v.key));
        const std::string plain = FromHex(v.plain);
        std::uint32_t left = BigEndianWord(plain, 0);
        std::uint32_t right = BigEndianWord(plain, 4);
        BlowfishEncryptBlock(context, left, right);
        const std::string cipher = FromHex(v.cipher);
        EXPECT_EQ(left, BigEndianWord(cipher, 0)) << v.key;
        EXPECT_EQ(right, BigEndianWord(cipher, 4)) << v.key;
        BlowfishDecryptBlock(context, left, right);
        EXPECT_EQ(left, BigEndianWord(plain, 0)) << v.key;
        EXPECT_EQ(right, BigEndianWord(plain, 4)) << v.key;
    }
}

TEST(BlowfishTest, BufferIsZeroPaddedToWholeBlocks) {
    BlowfishContext context;
    BlowfishSetKey(context, FromHex("0123456789ABCDEF"));
    // The lengths sit on either side of the block edge: 0 gives 0 bytes, 1 and 7 give 8, 9 and 16
    // give 16, and 17 gives 24.
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 16u, 17u}) {
        const std::string plain(length, 'x');
        const std::string cipher = BlowfishEncryptBuffer(context, plain);
        EXPECT_EQ(cipher.size(), (length + 7) / 8 * 8) << length;
        std::string padded = plain;
        padded.resize(cipher.size(), '\0');
        // Decryption leaves the zero padding in place; it is not stripped.
        EXPECT_EQ(BlowfishDecryptBuffer(context, cipher), padded) << length;
    }
}

class FileCipherTest : public ::testing::Test {
protected:
    // The key file is written with a trailing LF. LoadFileKeySetting returns an empty message when
    // the key is accepted.
    void SetUp() override {
        settings.WriteKey("0123456789ABCDEF\n");
        ASSERT_EQ(LoadFileKeySetting(), "");
    }
    foundation_test::ScopedSettingsFolder settings;
};

// The text's terminating NUL is enciphered too. "Hello" is 5+1 = 6 bytes in one block, and
// "1234567" is 7+1 = 8 bytes, still one block. "12345678" is 8+1 = 9 bytes, so it takes two blocks
// and 32 hex digits.
TEST_F(FileCipherTest, EnciphersTextsWithTheirTerminator) {
    const struct {
        const char* text;
        const char* cipher;
    } cases[] = {
        {"Hello", "26B72CB7B8F677DE"},
        {"1234567", "EAA916AD7797724D"},
        {"12345678", "EFA7BA81F6113D51884659249A365457"},
    };
    for (const auto& c : cases) {
        const std::string cipher = EncryptTextWithFileKey(c.text);
        EXPECT_EQ(ToHex(cipher), c.cipher) << c.text;
        std::string padded = c.text;
        padded.resize(cipher.size(), '\0');
        EXPECT_EQ(DecryptBufferWithFileKey(cipher), padded) << c.text;
    }
}

TEST_F(FileCipherTest, MatchesTheOpensslCommandLine) {
    // A fixed seed makes the random inputs the same on every run. Lengths 0 to 40 cover every
    // padding amount several times over.
    std::mt19937 generator(42);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) plain.push_back(static_cast<char>(byte(generator)));
        const std::string cipher = EncryptBufferWithFileKey(plain);
        std::string padded = plain;
        padded.resize((length + 7) / 8 * 8, '\0');
        ASSERT_EQ(cipher.size(), padded.size());
        // OpenSSL is given the buffer already zero-padded, since the file cipher pads with zeros
        // itself.
        EXPECT_EQ(ToHex(cipher), ToHex(test_support::OpensslBlowfish(padded, "-e", "0123456789ABCDEF")))
            << length;
        EXPECT_EQ(DecryptBufferWithFileKey(cipher), padded) << length;
    }
}

TEST(FileKeyTest, MissingKeyFileGivesTheDefault) {
    foundation_test::ScopedSettingsFolder settings;
    // With no key file, loading reports nothing and the default key is used.
    EXPECT_EQ(LoadFileKeySetting(), "");
    EXPECT_EQ(CurrentFileKey(), DefaultFileKey());

    // Under the default the cipher agrees with OpenSSL too.
    const FileKey key = DefaultFileKey();
    // The default key's bytes, spelled in hex, are handed to OpenSSL so both sides encipher under
    // the same key.
    const std::string hex = ToHex(std::string(reinterpret_cast<const char*>(key.data()), key.size()));
    // The length argument keeps the NUL, giving exactly one 8-byte block: the text plus its
    // terminator.
    const std::string padded("Default\0", 8);
    EXPECT_EQ(EncryptTextWithFileKey("Default"), test_support::OpensslBlowfish(padded, "-e", hex));
}

TEST(FileKeyTest, RefusesMalformedOrOpenKeyFiles) {
    using std::filesystem::perms;
    const struct {
        std::string content;
        perms mode;
        const char* why;
    } cases[] = {
        {"0123456789ABCDE", perms::owner_read | perms::owner_write, "15 digits"},
        {"0123456789ABCDEF0", perms::owner_read | perms::owner_write, "17 digits"},
        {"0123456789ABCDEG", perms::owner_read | perms::owner_write, "not hex"},
        {"", perms::owner_read | perms::owner_write, "empty"},
        {"0123456789ABCDEF", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
         "mode 0644"},
        {"0123456789ABCDEF", perms::owner_read | perms::owner_write | perms::group_read, "mode 0640"},
    };
    // Each case gets its own settings folder, so one rejected file cannot affect the next. The
    // message must name the file and the mode 0600, and the key falls back to the default.
    for (const auto& c : cases) {
        foundation_test::ScopedSettingsFolder settings;
        settings.WriteKey(c.content, c.mode);
        const std::string message = LoadFileKeySetting();
        EXPECT_NE(message.find(settings.KeyFile().string()), std::string::npos) << c.why << ": " << message;
        EXPECT_NE(message.find("0600"), std::string::npos) << c.why << ": " << message;
        EXPECT_EQ(CurrentFileKey(), DefaultFileKey()) << c.why;
    }
}

TEST(FileKeyTest, ReadsLowerCaseDigitsWithALineEnd) {
    foundation_test::ScopedSettingsFolder settings;
    settings.WriteKey("fedcba9876543210\r\n");
    EXPECT_EQ(LoadFileKeySetting(), "");
    // Lower-case digits and a CRLF line end are both accepted.
    EXPECT_EQ(CurrentFileKey(), (FileKey{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}));
}

}  // namespace
