// The files the intake makes besides records: archive copies, loan applications for the outside loan system
// and FNMA files for "support". Each name is taken by creating its file, so Quillet and Fetchley, running
// passes on one program folder, never take the same one.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The loan applications' folder in mortgage mode: option "LOANAPPS" of "Options.txt", by default "loanapps".
inline constexpr char kLoanAppsOption[] = "LOANAPPS";
inline constexpr char kDefaultLoanAppsFolder[] = "loanapps";
inline constexpr int kMaxLoanAppFiles = 10000;
inline constexpr int kMaxFnmaFiles = 10000;

// "<folder>/<mm-dd-yy>-<hh-mm-ss>-<n>.txt" of the clock's local time, for the first n from 1 whose file could
// be created (empty); the folder is made. Empty when none could be.
std::string MakeArchiveFileName(std::string_view folder);

// "<loan folder>/app<n>.txt", n from 0 to 9999, created holding CR LF; the folder is made. Empty when none
// could be created.
std::string MakeLoanAppFileName();

// "<fnma folder>/<value>-<n>.fnm", n from 0 to 9999, created holding CR LF; the value made safe for a file
// name. Empty when every name is taken or the folder is not writable.
std::string MakeFnmaFileName(std::string_view fnma_folder, std::string_view value);

}  // namespace mail
