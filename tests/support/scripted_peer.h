// A loopback peer that follows a script (tests/support/scripted_peer.py) and records every line it receives.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/peer_process.h"
#include "tests/support/temp_folder.h"

namespace test_support {

class PeerScript {
public:
    PeerScript& Send(std::string_view bytes);
    PeerScript& Sleep(int milliseconds);
    PeerScript& Read(int lines = 1);
    // Reads one line, then sends the answer.
    PeerScript& Reply(std::string_view bytes) { return Read().Send(bytes); }
    // Records "EARLY ..." when the client has sent anything by now.
    PeerScript& Quiet();
    // Cuts the connection.
    PeerScript& Close();
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

struct ScriptedPeer {
    TempFolder folder;
    int port = 0;
    PeerProcess process;
    // Every line received (without its line end), once the peer is done with its one connection.
    std::vector<std::string> Received();
};
std::unique_ptr<ScriptedPeer> StartScriptedPeer(const PeerScript& script);

}  // namespace test_support
