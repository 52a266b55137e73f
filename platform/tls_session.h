// TLS as a client over a connected non-blocking socket, with OpenSSL: verified against the system trust
// store (SSL_CERT_FILE and SSL_CERT_DIR apply) and the peer's host name or address.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/network_connection.h"

struct ssl_st;
struct ssl_ctx_st;

namespace platform {

class TlsSession {
public:
    // Runs the handshake on `fd` (which stays owned by the caller). `give_up` is asked after every wait
    // slice. Null with the reason in `error` when the handshake or the verification fails.
    static std::unique_ptr<TlsSession> Start(int fd, const std::string& host, const std::function<bool()>& give_up,
                                             std::string& error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    IoResult Read(char* buffer, std::size_t size, std::chrono::milliseconds wait);
    IoResult Write(const char* bytes, std::size_t size, std::chrono::milliseconds wait);
    // Sends the closing alert without waiting for the peer's.
    void Shutdown();

private:
    TlsSession(int fd, ssl_ctx_st* ctx, ssl_st* ssl) : fd_(fd), ctx_(ctx), ssl_(ssl) {}
    int fd_;
    ssl_ctx_st* ctx_;
    ssl_st* ssl_;
};

}  // namespace platform
