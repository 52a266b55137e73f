"""A loopback peer that follows a script, for what real servers will not do on demand: a late or split
greeting, silence, a cut connection, a slow message. It serves one connection and records every line it
receives in received.log ("EARLY <text>" for bytes that came before a "quiet" step, "EOF" at the end).

Usage: scripted_peer.py PORT FOLDER   (the script is FOLDER/script.txt; FOLDER/ready appears when listening)
Script lines: "send TEXT" (backslash escapes), "sleep MS", "read" (one line), "quiet", "close".
After the last step the peer records lines until the client closes the connection.
"""
import os
import select
import socket
import sys
import time


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


class Recorder:
    def __init__(self, connection, log_path):
        self.connection = connection
        self.buffer = b""
        self.log = open(log_path, "a", encoding="latin-1")

    def record(self, line):
        self.log.write(line + "\n")
        self.log.flush()

    def read_line(self):
        while b"\n" not in self.buffer:
            chunk = self.connection.recv(65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.rstrip(b"\r").decode("latin-1")


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    with open(os.path.join(folder, "script.txt"), encoding="latin-1") as f:
        steps = [line.rstrip("\n") for line in f if line.strip()]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    open(os.path.join(folder, "ready"), "w").close()
    connection, _ = server.accept()
    recorder = Recorder(connection, os.path.join(folder, "received.log"))
    closed = False
    for step in steps:
        verb, _, argument = step.partition(" ")
        if verb == "send":
            connection.sendall(unescape(argument))
        elif verb == "sleep":
            time.sleep(int(argument) / 1000.0)
        elif verb == "read":
            line = recorder.read_line()
            if line is None:
                closed = True
                break
            recorder.record(line)
        elif verb == "quiet":
            if recorder.buffer or select.select([connection], [], [], 0)[0]:
                recorder.record("EARLY " + (recorder.buffer + connection.recv(65536)).decode("latin-1"))
        elif verb == "close":
            connection.close()
            recorder.record("CLOSED")
            return
    while not closed:
        line = recorder.read_line()
        if line is None:
            break
        recorder.record(line)
    recorder.record("EOF")
    connection.close()


if __name__ == "__main__":
    main()
