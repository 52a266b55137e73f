// A plain TCP client that speaks in CRLF lines, for conversations with peers in tests.
#pragma once

#include <string>

namespace test_support {

class LineClient {
public:
    explicit LineClient(int port);  // connects to 127.0.0.1:port, throws on failure
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    std::string ReadLine();                  // one line without its CR LF; throws on end of stream
    void Send(const std::string& line);      // sends line + CR LF
    std::string Command(const std::string& line);  // Send, then ReadLine

private:
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace test_support
