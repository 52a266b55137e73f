// Where the system's message boxes go: a window in Quillet, standard error in the console programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MessageKind { Information, Warning, Error };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Show(std::string_view text, MessageKind kind) = 0;
};

// Prints each message as one line on standard error and never waits (the background programs).
class StderrMessageSink final : public MessageSink {
public:
    void Show(std::string_view text, MessageKind kind) override;
};

// Keeps every message, for tests.
class RecordingMessageSink final : public MessageSink {
public:
    void Show(std::string_view text, MessageKind kind) override;
    std::vector<std::string> messages;
};

// The process-wide sink; standard error until a program or a test sets another.
MessageSink& CurrentMessageSink();
void SetMessageSink(MessageSink* sink);  // nullptr restores standard error

// The one call the system's code makes for a message box.
void ShowMessage(std::string_view text, MessageKind kind = MessageKind::Information);

// Sets a sink for the lifetime of a scope (tests).
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink& sink);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};

}  // namespace platform
