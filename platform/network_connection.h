// One open byte connection to a peer (TCP, perhaps upgraded to TLS). Tests put scripted stand-ins in its place.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// No wait on a connection lasts longer than this, so callers can keep a window drawn and check their limits.
inline constexpr std::chrono::milliseconds kWaitSlice{100};

enum class IoStatus {
    Done,      // `bytes` moved (at least one)
    TimedOut,  // nothing moved within the wait
    Closed,    // the peer ended the connection
    Failed,    // a socket or TLS error
};

struct IoResult {
    IoStatus status = IoStatus::Failed;
    std::size_t bytes = 0;
};

class NetworkConnection {
public:
    virtual ~NetworkConnection() = default;
    // Waits at most `wait` for bytes and returns what has arrived, up to `size`.
    virtual IoResult Receive(char* buffer, std::size_t size, std::chrono::milliseconds wait) = 0;
    // Sends as much as goes within `wait`; a partial send is Done with the count.
    virtual IoResult Send(const char* bytes, std::size_t size, std::chrono::milliseconds wait) = 0;
    // Starts TLS as a client on the open connection; the certificate is verified against the system trust
    // store and `host` (a name or an address). `give_up` is asked after every wait slice. False with the reason in `error`.
    virtual bool StartTls(const std::string& host, const std::function<bool()>& give_up, std::string& error) = 0;
    virtual bool IsTls() const = 0;
    // Shuts the connection down for sending, then closes it.
    virtual void Close() = 0;
    // Our end's address as a literal: "[127.0.0.1]" or "[IPv6:::1]"; empty when unknown.
    virtual std::string LocalAddressLiteral() const = 0;
};

// Opens a connection to host:port, trying every address the name resolves to. `give_up` is asked after
// every wait slice of at most 100 ms. Null with the last system error (errno) in `error` on failure.
using Connector = std::function<std::unique_ptr<NetworkConnection>(const std::string& host, int port,
                                                                   const std::function<bool()>& give_up, int& error)>;

}  // namespace platform
