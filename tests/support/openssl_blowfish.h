// OpenSSL's command line as the independent Blowfish ECB for the tests of our file cipher and the files
// enciphered with it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/process.h"
#include "tests/support/temp_folder.h"

namespace test_support {

// Swaps the bytes of each 32-bit word: our cipher blocks are little-endian words, OpenSSL's big-endian.
inline std::string SwapWords(std::string bytes) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return bytes;
}

// Whole blocks enciphered ("-e") or deciphered ("-d") by `openssl enc -bf-ecb -nopad` under the 8-byte key given
// in 16 hex digits, with our word order on both sides.
inline std::string OpensslBlowfish(const std::string& bytes, const std::string& direction, const std::string& key_hex) {
    TempFolder folder;
    WriteFileBytes(folder / "in.bin", SwapWords(bytes));
    std::string output;
    const auto result = platform::RunProcessCapture(
        {"openssl", "enc", direction, "-bf-ecb", "-nopad", "-K", key_hex + key_hex, "-provider", "legacy",
         "-provider", "default", "-in", (folder / "in.bin").string(), "-out", (folder / "out.bin").string()},
        output, true);
    EXPECT_TRUE(result.Started()) << result.error->message;
    EXPECT_EQ(result.exit_status, 0) << output;
    return SwapWords(ReadFileBytes(folder / "out.bin"));
}

}  // namespace test_support
