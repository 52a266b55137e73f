/*
 * Wraps one platform network connection with connect retries, wait limits and a receive buffer.
 * Every wait runs in slices of platform::kWaitSlice. A give-up test from GiveUpAfter runs the wait
 * callback each time it is asked and reports true once the limit has passed since the test was
 * made. Fill moves received bytes into buffer_, from which both ReceiveWithTimeout and ReadLine
 * hand out bytes, so the two can be mixed; StartTls needs that buffer empty. Close clears the
 * buffer and the connection, and it runs before each connect and in the destructor.
 */
#include "mail/my_socket.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/tcp_socket.h"

namespace mail {

// Connections come from the platform TCP connector unless a test replaces connector.
CMySocket::CMySocket() : connector(platform::ConnectTcp) {}

CMySocket::~CMySocket() { Close(); }

// The start time is fixed when the test is made, so restarting a limit means making a new test.
std::function<bool()> CMySocket::GiveUpAfter(std::chrono::milliseconds limit) {
    auto start = platform::CurrentClock().Now();
    return [this, start, limit] {
        if (wait_callback) wait_callback();
        return platform::CurrentClock().Now() - start > limit;
    };
}

int CMySocket::ConnectWithRetries(const std::string& host, int port) {
    Close();
    // Each attempt gets a fresh connect limit; only the last failure's error is kept.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        int error = 0;
        connection_ = connector(host, port, GiveUpAfter(connect_limit), error);
        if (connection_) {
            connected_ = true;
            return 1;
        }
        last_connect_error_ = error;
    }
    return 0;
}

bool CMySocket::Fill(bool& closed) {
    closed = false;
    if (!connection_) return false;
    char chunk[4096];
    auto give_up = GiveUpAfter(receive_limit);
    // The loop goes on only after timed-out slices; any bytes received end the wait at once,
    // however few.
    for (;;) {
        platform::IoResult result = connection_->Receive(chunk, sizeof chunk, platform::kWaitSlice);
        switch (result.status) {
        case platform::IoStatus::Done:
            buffer_.append(chunk, result.bytes);
            return true;
        case platform::IoStatus::Closed:
            closed = true;
            return false;
        case platform::IoStatus::Failed:
            return false;
        case platform::IoStatus::TimedOut:
            if (give_up()) return false;
            break;
        }
    }
}

int CMySocket::ReceiveWithTimeout(char* buffer, int size) {
    if (size <= 0) return -1;
    if (buffer_.empty()) {
        bool closed = false;
        // A receive happens only when the buffer is empty; a peer close gives 0 and any other
        // failure -1.
        if (!Fill(closed)) return closed ? 0 : -1;
    }
    std::size_t count = std::min(buffer_.size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, buffer_.data(), count);
    buffer_.erase(0, count);
    return static_cast<int>(count);
}

int CMySocket::SendWithTimeout(int length, const char* bytes) {
    if (!connection_ || length < 0) return -1;
    std::size_t done = 0;
    auto give_up = GiveUpAfter(send_limit);
    while (done < static_cast<std::size_t>(length)) {
        platform::IoResult result = connection_->Send(bytes + done, length - done, platform::kWaitSlice);
        if (result.status == platform::IoStatus::Done) {
            done += result.bytes;
            give_up = GiveUpAfter(send_limit);  // the limit counts from the last progress
        } else if (result.status != platform::IoStatus::TimedOut || give_up()) {
            return -1;
        }
    }
    return length;
}

// searched skips the part already scanned, so across fills each byte is searched for a line feed
// once. A line feed at or beyond max_length is not used. Example with 1022: a 1500-byte run
// without a line feed gives its first 1022 bytes and leaves 478 buffered. On failure, line stays
// empty and any partial line stays in the buffer.
int CMySocket::ReadLine(std::string& line, std::size_t max_length) {
    line.clear();
    std::size_t searched = 0;
    for (;;) {
        std::size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos && end < max_length) {
            line.assign(buffer_, 0, end + 1);
            buffer_.erase(0, end + 1);
            return static_cast<int>(line.size());
        }
        if (buffer_.size() >= max_length) {
            line.assign(buffer_, 0, max_length);
            buffer_.erase(0, max_length);
            return static_cast<int>(line.size());
        }
        searched = buffer_.size();
        bool closed = false;
        if (!Fill(closed)) return -1;
    }
}

bool CMySocket::StartTls(const std::string& host, std::string& error) {
    if (!connection_) {
        error = "not connected";
        return false;
    }
    // Bytes that arrived before the handshake would be read as plain text afterwards: refuse them.
    if (!buffer_.empty()) {
        error = "the server sent data before the TLS handshake";
        return false;
    }
    return connection_->StartTls(host, GiveUpAfter(receive_limit), error);
}

void CMySocket::Close() {
    // connected_ is cleared even when there is no connection to close.
    connected_ = false;
    buffer_.clear();
    if (connection_) connection_->Close();
    connection_.reset();
}

}  // namespace mail
