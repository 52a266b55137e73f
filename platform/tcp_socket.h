// TCP connections as the mail client uses them: every address of a name tried, waits in short slices,
// sends that never raise SIGPIPE, and TLS on demand.
#pragma once

#include <memory>
#include <string>

#include "platform/network_connection.h"
#include "platform/tls_session.h"

namespace platform {

class TcpConnection final : public NetworkConnection {
public:
    explicit TcpConnection(int fd) : fd_(fd) {}
    ~TcpConnection() override;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    IoResult Receive(char* buffer, std::size_t size, std::chrono::milliseconds wait) override;
    IoResult Send(const char* bytes, std::size_t size, std::chrono::milliseconds wait) override;
    bool StartTls(const std::string& host, const std::function<bool()>& give_up, std::string& error) override;
    bool IsTls() const override { return tls_ != nullptr; }
    void Close() override;
    std::string LocalAddressLiteral() const override;

private:
    int fd_;
    std::unique_ptr<TlsSession> tls_;
};

// The default Connector: getaddrinfo, then a non-blocking connect to each address in turn.
std::unique_ptr<NetworkConnection> ConnectTcp(const std::string& host, int port, const std::function<bool()>& give_up,
                                              int& error);

// OpenSSL writes to its socket without MSG_NOSIGNAL: a program that speaks TLS ignores SIGPIPE, so a peer
// that goes away gives a failed write instead of ending the program.
void IgnoreBrokenPipeSignal();

}  // namespace platform
