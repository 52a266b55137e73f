// Printing a received PayPal notice on the default printer when no plug-in takes it.
#pragma once

#include <string>
#include <string_view>

namespace mail {

inline constexpr char kPayPalPrintJobName[] = "PayPal form received";

// The notice as the print system gets it: cut into lines at CR LF, CR or LF, each ended by LF.
std::string PayPalNoticePrintText(std::string_view received_text);

// Hands the text to the print system's default printer (`lp`, started with an argument list) as one job named
// "PayPal form received". The print system lays out lines and pages. Failures are not reported.
void PrintPayPalNotice(std::string_view received_text);

}  // namespace mail
