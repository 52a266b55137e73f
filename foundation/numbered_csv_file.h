// Unique CSV file names for exports: csv/<base>-<n>.csv with the first free n from 0.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

inline constexpr std::string_view kCsvFolder = "csv";
inline constexpr int kMaxCsvFileNumbers = 10000;

// Makes the folder "csv", then creates the first csv/<base>-<n>.csv that does not exist yet (atomically, so two
// programs never take one name) holding CR LF, and gives its absolute path. False when the base name would
// leave the folder, when "csv" cannot be made, at the first failure other than an existing name, or after
// 10,000 names.
bool CreateNumberedCsvFile(std::string& full_path, std::string_view base_name);

}  // namespace foundation
