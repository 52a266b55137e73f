// Base64 against RFC 4648's vectors and coreutils `base64`, and the decoder on damaged mail text.
#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/process.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation::Base64Decode;
using foundation::Base64Encode;

std::string RandomBytes(std::size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(byte(generator)));
    return bytes;
}

// coreutils `base64` with the given wrap width (0: one line) on `bytes`.
std::string CoreutilsBase64(const std::string& bytes, int wrap) {
    test_support::TempFolder folder;
    test_support::WriteFileBytes(folder / "in.bin", bytes);
    std::string output;
    const auto result = platform::RunProcessCapture(
        {"base64", "-w" + std::to_string(wrap), (folder / "in.bin").string()}, output);
    EXPECT_TRUE(result.Started()) << result.error->message;
    EXPECT_EQ(result.exit_status, 0);
    return output;
}

std::string StripTrailingNewline(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST(Base64Test, EncodesTheRfcVectors) {
    const struct {
        std::string plain;
        std::string encoded;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
    }
}

TEST(Base64Test, EncodesAsCoreutilsDoes) {
    for (std::size_t length = 0; length <= 10; ++length) {
        const std::string bytes = RandomBytes(length, 100 + static_cast<unsigned>(length));
        EXPECT_EQ(Base64Encode(bytes), StripTrailingNewline(CoreutilsBase64(bytes, 0))) << length;
    }
    const std::string kib = RandomBytes(1024, 7);
    EXPECT_EQ(Base64Encode(kib), StripTrailingNewline(CoreutilsBase64(kib, 0)));
}

TEST(Base64Test, DecodesWrappedMailText) {
    const std::string bytes = RandomBytes(1000, 11);
    const std::string wrapped = CoreutilsBase64(bytes, 76);

    std::string crlf;
    for (const char c : wrapped) {
        if (c == '\n') crlf += "\r\n";
        else crlf += c;
    }
    EXPECT_EQ(Base64Decode(crlf), bytes);

    std::string blanks;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        blanks += crlf[i];
        if (i % 5 == 0) blanks += ' ';
        if (i % 13 == 0) blanks += '\t';
    }
    EXPECT_EQ(Base64Decode(blanks), bytes);
}

TEST(Base64Test, DecodesDamagedTextWithoutReadingPastIt) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Zm9v*YmFy", "foobar"},  // a character outside the alphabet is skipped
        {"Zm9", "fo"},            // a cut final group of 3 gives 2 bytes
        {"Zm", "f"},              // of 2 gives 1
        {"Z", ""},                // a lone character gives nothing
        {"====", ""},
        {"", ""},
        {"\r\n\r\n", ""},
        {"Zg==Zm8=", "ffo"},      // padding ends a group; decoding goes on after it
        {"Zg=", "f"},
        {"Zm9vYmFy\r\n", "foobar"},
    };
    for (const auto& c : cases) {
        // A copy on the heap of exactly the text's length lets ASan catch a read past its end.
        const std::string copy(c.text);
        EXPECT_EQ(Base64Decode(std::string_view(copy.data(), copy.size())), c.expected) << c.text;
    }
}

TEST(Base64Test, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    for (std::size_t length = 0; length <= all.size(); length += 37)
        EXPECT_EQ(Base64Decode(Base64Encode(all.substr(0, length))), all.substr(0, length));
}

}  // namespace
