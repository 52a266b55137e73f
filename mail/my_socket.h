// The mail client's socket: connects with retries, waits in short slices under limits that count from the
// last bytes moved, and reads through a buffer so a reply split over several receives is read whole.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/network_connection.h"

namespace mail {

class CMySocket {
public:
    static constexpr int kConnectAttempts = 10;
    static constexpr std::size_t kReplyLineLimit = 1022;

    CMySocket();
    ~CMySocket();
    CMySocket(const CMySocket&) = delete;
    CMySocket& operator=(const CMySocket&) = delete;

    // Up to kConnectAttempts attempts without pause; 1 on the first success, 0 after the last failure.
    int ConnectWithRetries(const std::string& host, int port);
    // Up to `size` bytes of what has arrived; waits while nothing has. 0 when the peer closed the connection,
    // -1 on an error or when nothing arrived for longer than `receive_limit`.
    int ReceiveWithTimeout(char* buffer, int size);
    // Sends all bytes; -1 on an error or when nothing could be sent for longer than `send_limit`.
    int SendWithTimeout(int length, const char* bytes);
    bool SendText(std::string_view text) {
        return SendWithTimeout(static_cast<int>(text.size()), text.data()) == static_cast<int>(text.size());
    }
    // One line with its line feed into `line` (replacing it); its length, or -1 when the connection failed or
    // closed first. A line longer than `max_length` is returned cut, without its line feed.
    int ReadLine(std::string& line, std::size_t max_length = kReplyLineLimit);
    // Starts TLS on the open connection; false (with the reason) when the handshake or verification fails.
    bool StartTls(const std::string& host, std::string& error);
    bool IsTls() const { return connection_ && connection_->IsTls(); }
    // Our end's address literal for EHLO ("[127.0.0.1]"); empty without a connection.
    std::string LocalAddressLiteral() const { return connection_ ? connection_->LocalAddressLiteral() : std::string(); }
    void Close();

    int LastConnectError() const { return last_connect_error_; }
    bool Connected() const { return connected_; }

    // Limits on each wait (60 s each by default; tests shorten them).
    std::chrono::milliseconds connect_limit{std::chrono::seconds(60)};
    std::chrono::milliseconds receive_limit{std::chrono::seconds(60)};
    std::chrono::milliseconds send_limit{std::chrono::seconds(60)};
    // Called after every wait slice (at most 100 ms), so a window can stay drawn.
    std::function<void()> wait_callback;
    // Makes each connection; tests count attempts or hand in scripted connections.
    platform::Connector connector;

private:
    // Fills the buffer by one receive; false when the connection failed, closed or stayed silent too long.
    bool Fill(bool& closed);
    // A give-up test for a wait starting now: runs the wait callback, then compares the clock with `limit`.
    std::function<bool()> GiveUpAfter(std::chrono::milliseconds limit);

    std::unique_ptr<platform::NetworkConnection> connection_;
    std::string buffer_;  // received, not yet handed out
    int last_connect_error_ = 0;
    bool connected_ = false;
};

}  // namespace mail
