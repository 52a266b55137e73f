/*
 * Sends every message to one process-wide sink. While the pointer is null that is standard error;
 * otherwise it is the sink set by a program, a test or a ScopedMessageSink, which restores the
 * previous sink when it ends.
 */
#include "platform/message_sink.h"

#include <cstdio>
#include <string>

namespace platform {
namespace {

StderrMessageSink g_stderr_sink;
MessageSink* g_sink = nullptr;

}  // namespace

void StderrMessageSink::Show(std::string_view text, MessageKind) {
    // One line per message: line breaks inside a box's text become blanks.
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushed at once so the line appears even if the process ends just afterwards.
    std::fflush(stderr);
}

void RecordingMessageSink::Show(std::string_view text, MessageKind) { messages.emplace_back(text); }

MessageSink& CurrentMessageSink() { return g_sink ? *g_sink : g_stderr_sink; }

void SetMessageSink(MessageSink* sink) { g_sink = sink; }

void ShowMessage(std::string_view text, MessageKind kind) { CurrentMessageSink().Show(text, kind); }

ScopedMessageSink::ScopedMessageSink(MessageSink& sink) : previous_(g_sink) { g_sink = &sink; }

ScopedMessageSink::~ScopedMessageSink() { g_sink = previous_; }

}  // namespace platform
