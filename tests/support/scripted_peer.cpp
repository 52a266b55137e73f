/*
 * Builds a script with one command per line for a Python peer, starts that peer on a free loopback
 * port and reads back what it recorded. PeerScript only appends text. StartScriptedPeer writes
 * that text to script.txt in the peer's own folder, launches the interpreter and waits for a ready
 * file. Received waits for the process to end before reading received.log.
 */
#include "tests/support/scripted_peer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/peers.h"

namespace fs = std::filesystem;

namespace test_support {

// Each byte that could break the one-line command is escaped, and backslash itself is doubled so
// the escapes stay unambiguous; e.g. the bytes O, K, CR, LF become send OK\r\n with literal
// backslashes, and byte 0x07 becomes \x07.
PeerScript& PeerScript::Send(std::string_view bytes) {
    text_ += "send ";
    for (char c : bytes) {
        // Read as unsigned so that bytes above 0x7f compare as 128..255 rather than as negative
        // values.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text_ += "\\\\";
        } else if (c == '\r') {
            text_ += "\\r";
        } else if (c == '\n') {
            text_ += "\\n";
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text_ += escaped;
        } else {
            text_ += c;
        }
    }
    text_ += "\n";
    return *this;
}

PeerScript& PeerScript::Sleep(int milliseconds) {
    text_ += "sleep " + std::to_string(milliseconds) + "\n";
    return *this;
}

PeerScript& PeerScript::Read(int lines) {
    // A count of zero or less adds no read commands.
    for (int i = 0; i < lines; ++i) text_ += "read\n";
    return *this;
}

PeerScript& PeerScript::Quiet() {
    text_ += "quiet\n";
    return *this;
}

PeerScript& PeerScript::Close() {
    text_ += "close\n";
    return *this;
}

std::unique_ptr<ScriptedPeer> StartScriptedPeer(const PeerScript& script) {
    auto peer = std::make_unique<ScriptedPeer>();
    peer->port = FreePort();
    WriteFileBytes(peer->folder / "script.txt", script.Text());
    peer->process = PeerProcess("scripted peer",
                                {"/usr/bin/python3", (SupportFolder() / "scripted_peer.py").string(),
                                 std::to_string(peer->port), peer->folder.str()},
                                peer->folder / "output.log");
    // Connecting to test readiness would use up its one connection: it reports with a file instead.
    for (int i = 0; i < 1000 && !fs::exists(peer->folder / "ready"); ++i) {
        // Polls up to 1000 times at 20 ms, about 20 s. A peer that has already exited fails at
        // once, with its log.
        if (!peer->process.Running()) throw PeerError("scripted peer exited:\n" + peer->process.Log());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!fs::exists(peer->folder / "ready")) throw PeerError("scripted peer did not listen:\n" + peer->process.Log());
    return peer;
}

std::vector<std::string> ScriptedPeer::Received() {
    // Waits up to about 20 s for the peer to exit, because the log is complete only then; if it is
    // still running, whatever is in the log so far is read.
    for (int i = 0; i < 1000 && process.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> lines;
    fs::path log = folder / "received.log";
    // No log file means no line was received, so the list is empty.
    if (!fs::exists(log)) return lines;
    std::istringstream text(ReadFileBytes(log));
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
}

}  // namespace test_support
