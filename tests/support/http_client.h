// A plain HTTP/1.0 client for the tests' `php -S` peers, and the form bodies a browser would post.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct HttpResponse {
    int status = 0;
    std::string headers;  // the header lines as received (status line excluded)
    std::string body;
    // The value of the first header of that name (ASCII case ignored), or empty.
    std::string Header(std::string_view name) const;
};

// One request to 127.0.0.1:port; `extra_headers` are whole lines without their CR LF. Throws on a broken
// connection.
HttpResponse HttpRequest(int port, const std::string& method, const std::string& target, const std::string& body = "",
                         const std::vector<std::string>& extra_headers = {});

// A url-encoded body or query ("a=b&c=d") of name and value pairs, in order; every byte outside
// [A-Za-z0-9_.-] is %-escaped.
std::string UrlEncodePairs(const std::vector<std::pair<std::string, std::string>>& pairs);

// One part of a multipart/form-data body: a field, or a file when `file_name` is set.
struct FormPart {
    std::string name;
    std::string value;  // the field's value, or the file's bytes
    std::string file_name;
    std::string content_type = "application/octet-stream";
};
inline FormPart FormField(std::string name, std::string value) {
    return FormPart{std::move(name), std::move(value), "", ""};
}
inline FormPart FormFile(std::string name, std::string file_name, std::string bytes, std::string content_type) {
    return FormPart{std::move(name), std::move(bytes), std::move(file_name), std::move(content_type)};
}
// The body, for the header "Content-Type: multipart/form-data; boundary=<boundary>".
std::string MultipartBody(const std::string& boundary, const std::vector<FormPart>& parts);

}  // namespace test_support
