/*
 * Prints a received PayPal notice by piping its line-normalised text into lp as one named job;
 * lp's own output is captured and then dropped.
 */
#include "mail/paypal_notice_print.h"

#include "foundation/text_helpers.h"
#include "platform/process.h"

namespace mail {

std::string PayPalNoticePrintText(std::string_view received_text) {
    std::string text;
    foundation::TextCursor cursor(received_text);
    std::string line;
    while (foundation::ReadNextLine(cursor, line)) text.append(line).push_back('\n');
    return text;
}

void PrintPayPalNotice(std::string_view received_text) {
    platform::ProcessOptions options;
    options.standard_input = PayPalNoticePrintText(received_text);
    std::string output;
    // lp's own messages ("request id is ...") are not shown to anyone.
    platform::RunProcessCapture({"lp", "-t", kPayPalPrintJobName}, output, true, options);
}

}  // namespace mail
