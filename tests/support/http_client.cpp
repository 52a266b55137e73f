/*
 * Sends one HTTP/1.0 request over a fresh loopback TCP connection, reads until the server closes
 * it, and splits the reply into a status, a header block and a body. Header then searches that
 * stored header block one line at a time. UrlEncodePairs and MultipartBody build the request
 * bodies a test passes to HttpRequest as `body`. Socket closes the descriptor on every way out of
 * HttpRequest, including the throws.
 */
#include "tests/support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

#include "platform/ascii_case.h"

namespace test_support {

namespace {

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

// send may take fewer bytes than offered, so the rest is sent until nothing remains. MSG_NOSIGNAL
// makes a closed peer give an error return instead of a SIGPIPE that would end the test process.
void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("HTTP request: send failed");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

// A line without a colon is skipped. The name must match the whole text before the first colon,
// ignoring ASCII case.
std::string HttpResponse::Header(std::string_view name) const {
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        std::string_view line(headers.data() + start, end - start);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && platform::EqualsNoCase(line.substr(0, colon), name)) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return std::string(value);
        }
        // The header block keeps the CR LF of its last line, so after the last line `start` lands
        // exactly on headers.size() and the loop ends.
        start = end + 2;
    }
    return {};
}

HttpResponse HttpRequest(int port, const std::string& method, const std::string& target, const std::string& body,
                         const std::vector<std::string>& extra_headers) {
    Socket socket;
    socket.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket.fd < 0 || connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("HTTP request: cannot connect to port " + std::to_string(port));
    }
    // HTTP/1.0 with "Connection: close" makes the server end the connection after its reply, and
    // that end is how the read loop below knows the answer is complete.
    std::string request =
        method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n";
    for (const std::string& line : extra_headers) request += line + "\r\n";
    // Only POST gets a Content-Length. A body sent with any other method goes out with no length
    // header.
    if (method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    SendAll(socket.fd, request);

    std::string answer;
    for (;;) {
        pollfd p{socket.fd, POLLIN, 0};
        // The 60 s limit starts again for each chunk, so a slow but steady reply is not cut off.
        if (poll(&p, 1, 60000) <= 0) throw std::runtime_error("HTTP request: no answer within 60 s");
        char chunk[8192];
        ssize_t n = read(socket.fd, chunk, sizeof chunk);
        if (n < 0) throw std::runtime_error("HTTP request: read failed");
        if (n == 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    std::size_t status_end = answer.find("\r\n");
    std::size_t head_end = answer.find("\r\n\r\n");
    // The size check makes sure the three status characters exist. For example, "HTTP/1.0 404 Not
    // Found" gives "404" at offset 9.
    if (status_end == std::string::npos || head_end == std::string::npos || answer.size() < 12) {
        throw std::runtime_error("HTTP request: no answer header in: " + answer);
    }
    HttpResponse response;
    response.status = std::stoi(answer.substr(9, 3));
    // Takes everything after the status line up to and including the last header's CR LF, and
    // leaves out the blank line.
    response.headers = answer.substr(status_end + 2, head_end + 2 - (status_end + 2));
    response.body = answer.substr(head_end + 4);
    return response;
}

std::string UrlEncodePairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    static const char kHex[] = "0123456789ABCDEF";
    auto encode = [](const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            if (platform::IsAsciiLetter(static_cast<char>(c)) || platform::IsAsciiDigit(static_cast<char>(c)) ||
                c == '_' || c == '.' || c == '-') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                // Other bytes become '%' and two upper-case hex digits, so a space (0x20) gives
                // %20 and '&' gives %26. A space never becomes '+'.
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out;
    };
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

// Each part opens with "--boundary", and only file parts carry a Content-Type. The closing
// "--boundary--" line is added once, so an empty list yields just that line.
std::string MultipartBody(const std::string& boundary, const std::vector<FormPart>& parts) {
    std::string body;
    for (const FormPart& part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.file_name.empty()) {
            body += "; filename=\"" + part.file_name + "\"\r\nContent-Type: " + part.content_type;
        }
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

}  // namespace test_support
