// Record keys ("Loan\17" filed, "\17" unfiled) and the files they name. Keys keep their backslash; the
// paths built here use "/" and are relative to the program folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

inline constexpr std::string_view kRecordRootFolder = "data";
inline constexpr std::string_view kUnfiledFolderName = "New-Apps";
inline constexpr std::string_view kRecordLockFolder = "locks";
inline constexpr std::string_view kAttachmentFolder = "attachments";

// With a backslash in the key: appends what stands before the first one to `form`, sets `id` to what
// follows it, and gives true. Without one: empties `id`, leaves `form` and gives false.
bool SplitRecordKey(std::string_view key, std::string& form, std::string& id);

// "Loan\17", or "\17" for an empty form.
std::string MakeRecordKey(std::string_view form, std::string_view id);

// Keys become paths, and keys may come from files other programs wrote: only a decimal id and a form name
// that passes IsValidFormName ever do.
bool IsRecordId(std::string_view id);

// "data/New-Apps/17.txt" for "\17", "data/Loan/17/app.txt" for "Loan\17"; none for any other key.
std::optional<std::string> RecordFilePath(std::string_view key);
// "data/Loan/17"; none unless both parts pass the checks above.
std::optional<std::string> RecordFolderPath(std::string_view form, std::string_view id);
// "data/Loan", "data/New-Apps".
std::optional<std::string> FormFolderPath(std::string_view form);
std::string UnfiledFolderPath();
std::optional<std::string> UnfiledRecordPath(std::string_view id);
// "locks/17.txt" and "attachments/17.att"; none for an id that is not decimal.
std::optional<std::string> RecordLockPath(std::string_view id);
std::optional<std::string> AttachmentFilePath(std::string_view id);

}  // namespace foundation
