// A record through its form page: reduced to the page's fields, or shown as the filled page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The page without comments and preset choices, filled from the record (when it is not empty); none without
// "<form".
std::optional<std::string> RenderRecordPage(std::string_view page, std::string_view record);

// The record as the page reads it back once filled: only the form's fields, in page order, placeholders
// dropped; none without "<form".
std::optional<std::string> NormalizeRecordWithPage(std::string_view page, std::string_view record);

// RenderRecordPage of the page file, written to output_path. False when the page cannot be read (with
// "Could not open <path>" on the message sink), has no "<form", or the output cannot be written.
bool RenderRecordPageFile(std::string_view page_path, std::string_view record, std::string_view output_path);

// NormalizeRecordWithPage of the page file; none when it cannot be read (with "Could not open <path>" on the
// message sink) or has no "<form", so that the caller can keep what it received.
std::optional<std::string> NormalizeRecordWithForm(std::string_view page_path, std::string_view record);

}  // namespace foundation
