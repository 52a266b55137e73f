// Quillet's message sink: a modal message box captioned with the application name.
#pragma once

#include "platform/message_sink.h"

namespace widgets {

class MessageBoxSink final : public platform::MessageSink {
public:
    void Show(std::string_view text, platform::MessageKind kind) override;
};

}  // namespace widgets
