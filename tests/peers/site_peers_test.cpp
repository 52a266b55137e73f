// The FTP and PHP peers start and serve one real exchange each.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/peers.h"

namespace {

using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// curl's write callback appends each chunk to the string. Returning the full byte count tells curl
// all of it was taken; any other value aborts the transfer.
size_t AppendTo(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

TEST(FtpPeer, UploadsAndDownloadsAFile) {
    auto ftp = test_support::StartFtpPeer();
    test_support::TempFolder local;
    const std::string content = "<html>form page</html>\r\n";
    WriteFileBytes(local / "page.htm", content);

    CURL* curl = curl_easy_init();
    // With no read callback set, curl's default one reads from this FILE passed through READDATA;
    // binary mode keeps the CRLF byte for byte.
    FILE* in = std::fopen((local / "page.htm").c_str(), "rb");
    curl_easy_setopt(curl, CURLOPT_URL, ftp->Url("/site/page.htm").c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, ftp->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, ftp->password.c_str());
    // Lets curl create the missing /site folder on the server before storing the file.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, CURLFTP_CREATE_DIR);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, in);
    CURLcode result = curl_easy_perform(curl);
    // Closed right after the transfer, before the assertion can return.
    std::fclose(in);
    ASSERT_EQ(result, CURLE_OK) << curl_easy_strerror(result) << "\n" << ftp->process.Log();
    // The peer's root folder on disk mirrors the URL path.
    EXPECT_EQ(ReadFileBytes(ftp->Root() / "site" / "page.htm"), content);

    std::string downloaded;
    // Reset clears the upload options so the same handle can download, which is why the URL and
    // login are set again.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, ftp->Url("/site/page.htm").c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, ftp->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, ftp->password.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &downloaded);
    result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    ASSERT_EQ(result, CURLE_OK) << curl_easy_strerror(result);
    EXPECT_EQ(downloaded, content);
}

TEST(FtpPeer, RefusesAWrongPassword) {
    auto ftp = test_support::StartFtpPeer();
    std::string ignored;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, ftp->Url("/").c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, ftp->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "wrong");
    // Without a write callback, curl would print any received listing to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ignored);
    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    EXPECT_EQ(result, CURLE_LOGIN_DENIED);
}

TEST(PhpServer, RunsAPhpPage) {
    auto php = test_support::StartPhpServer();
    // The page echoes 6*7, a bar and the name query parameter (or nothing when the parameter is
    // absent), so the expected body is "42|ann".
    WriteFileBytes(php->DocumentRoot() / "sum.php", "<?php echo 6 * 7, \"|\", $_GET['name'] ?? '';\n");

    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, php->Url("/sum.php?name=ann").c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // The response code is read from the handle before cleanup frees it.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    ASSERT_EQ(result, CURLE_OK) << curl_easy_strerror(result) << "\n" << php->process.Log();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "42|ann");
}

}  // namespace
