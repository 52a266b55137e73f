/*
 * Runs an OpenSSL client handshake over a caller-owned non-blocking socket, then moves application
 * bytes through it. Start builds a fresh context and connection for each session and ties
 * verification to the system trust store and to the host name or address literal. It drives
 * SSL_connect in wait slices until the handshake completes, fails, or give_up says to stop. Read
 * and Write each poll at most once, in whatever direction OpenSSL asked for, and report TimedOut
 * rather than block longer. The destructor frees the OpenSSL objects but leaves the socket to its
 * owner.
 */
#include "platform/tls_session.h"

#include <arpa/inet.h>
#include <cerrno>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

namespace platform {
namespace {

// Drains this thread's OpenSSL error queue, oldest first, and joins the messages with "; ". Each
// message is cut to fit 256 bytes, and an empty queue gives an empty string.
std::string OpenSslErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text;
}

// Waits for the socket to become readable or writable as OpenSSL asked; false when the wait ran out.
bool WaitFor(int fd, int ssl_error, std::chrono::milliseconds wait) {
    // OpenSSL may need to read during a write or write during a read, so the direction comes from
    // its error code and not from which call is running.
    pollfd entry{fd, static_cast<short>(ssl_error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    int ready;
    // An interrupted poll restarts with the full wait. A poll error yields false, just like a
    // timeout.
    do ready = poll(&entry, 1, static_cast<int>(wait.count()));
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool IsAddressLiteral(const std::string& host) {
    // The 16-byte buffer holds either parsed form; only the return codes are used.
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

std::unique_ptr<TlsSession> TlsSession::Start(int fd, const std::string& host, const std::function<bool()>& give_up,
                                              std::string& error) {
    // Cleared first so that the messages gathered on a failure belong to this attempt only.
    ERR_clear_error();
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) {
        error = "TLS setup failed: " + OpenSslErrors();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // With no callback, a failed verification aborts the handshake; the reason is read back later
    // with SSL_get_verify_result.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // Partial writes let a Write succeed with fewer bytes than asked. The moving-buffer mode lets
    // a retry after WANT_WRITE pass a different pointer to the same pending bytes.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
        error = "the system trust store could not be loaded: " + OpenSslErrors();
        SSL_CTX_free(ctx);
        return nullptr;
    }
    SSL* ssl = SSL_new(ctx);
    // From here the session owns ctx, and ssl too when SSL_new succeeded, so every early return
    // below frees them through the destructor.
    std::unique_ptr<TlsSession> session(new TlsSession(fd, ctx, ssl));
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        error = "TLS setup failed: " + OpenSslErrors();
        return nullptr;
    }
    bool named_ok;
    // An address literal is checked against the certificate's IP address entries and gets no SNI.
    // A host name is sent as SNI and checked against the certificate's names.
    if (IsAddressLiteral(host)) {
        named_ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
    } else {
        named_ok = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
    }
    if (!named_ok) {
        error = "TLS setup failed for host " + host + ": " + OpenSslErrors();
        return nullptr;
    }
    for (;;) {
        int result = SSL_connect(ssl);
        if (result == 1) break;
        int ssl_error = SSL_get_error(ssl, result);
        if (ssl_error == SSL_ERROR_WANT_READ || ssl_error == SSL_ERROR_WANT_WRITE) {
            // give_up is asked only when a slice passes without the socket becoming ready; with no
            // give_up the handshake keeps waiting.
            if (!WaitFor(fd, ssl_error, kWaitSlice) && give_up && give_up()) {
                error = "the TLS handshake with " + host + " timed out";
                return nullptr;
            }
            continue;
        }
        // A verification failure reports the certificate's reason; any other failure reports the
        // queued OpenSSL errors, if there are any.
        long verify = SSL_get_verify_result(ssl);
        if (verify != X509_V_OK) {
            error = "the certificate of " + host + " was refused: " + X509_verify_cert_error_string(verify);
        } else {
            std::string details = OpenSslErrors();
            error = "the TLS handshake with " + host + " failed" + (details.empty() ? "" : ": " + details);
        }
        return nullptr;
    }
    return session;
}

TlsSession::~TlsSession() {
    // The SSL object is freed before the context it was made from; fd_ is not closed here.
    SSL_free(ssl_);
    SSL_CTX_free(ctx_);
}

IoResult TlsSession::Read(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    // At most one poll per call: if OpenSSL still wants I/O after the socket was seen ready, the
    // call returns TimedOut, so one call lasts about one `wait` at most.
    bool waited = false;
    for (;;) {
        ERR_clear_error();
        std::size_t got = 0;
        int result = SSL_read_ex(ssl_, buffer, size, &got);
        if (result == 1) return {IoStatus::Done, got};
        int ssl_error = SSL_get_error(ssl_, result);
        // The peer sent its closing alert.
        if (ssl_error == SSL_ERROR_ZERO_RETURN) return {IoStatus::Closed, 0};
        if (ssl_error == SSL_ERROR_WANT_READ || ssl_error == SSL_ERROR_WANT_WRITE) {
            if (waited || !WaitFor(fd_, ssl_error, wait)) return {IoStatus::TimedOut, 0};
            waited = true;
            continue;
        }
        // A peer that drops the connection without the closing alert.
        if (ssl_error == SSL_ERROR_SYSCALL && errno == 0) return {IoStatus::Closed, 0};
        // ERR_peek_error reads the oldest queued error without removing it. This reason is how
        // OpenSSL can report an end of stream without the closing alert, so it counts as Closed
        // like the case above.
        if (ssl_error == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            return {IoStatus::Closed, 0};
        }
        return {IoStatus::Failed, 0};
    }
}

IoResult TlsSession::Write(const char* bytes, std::size_t size, std::chrono::milliseconds wait) {
    // Same single-wait rule as Read. With partial writes enabled, Done may carry fewer bytes than
    // `size`, and the caller sends the rest.
    bool waited = false;
    for (;;) {
        ERR_clear_error();
        std::size_t sent = 0;
        int result = SSL_write_ex(ssl_, bytes, size, &sent);
        if (result == 1) return {IoStatus::Done, sent};
        int ssl_error = SSL_get_error(ssl_, result);
        if (ssl_error == SSL_ERROR_WANT_READ || ssl_error == SSL_ERROR_WANT_WRITE) {
            if (waited || !WaitFor(fd_, ssl_error, wait)) return {IoStatus::TimedOut, 0};
            waited = true;
            continue;
        }
        return {IoStatus::Failed, 0};
    }
}

void TlsSession::Shutdown() {
    ERR_clear_error();
    // The result is ignored, so a failure to send the alert goes unreported.
    SSL_shutdown(ssl_);
}

}  // namespace platform
